#pragma once
// Numbers typed into boxes. A strict read stops the action when the text is no
// number (or does not fit where it goes); a tolerant read takes such a text
// as 0.
#include <QString>
#include <optional>

namespace korvato {

// A whole decimal number within [lo, hi].
std::optional<int> StrictInt(const QString& text, int lo, int hi);
// As StrictInt, but a text that fails gives 0.
int TolerantInt(const QString& text, int lo, int hi);
std::optional<double> StrictFloat(const QString& text);

// The message of a refused number, naming the text that failed.
QString NotAnIntegerMessage(const QString& text);
QString NotANumberMessage(const QString& text);

}  // namespace korvato
