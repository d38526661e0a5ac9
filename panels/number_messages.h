#pragma once
// What a page says when a number typed into a box is refused (the reads are
// base/numbers.h).
#include <QString>

namespace korvato {

// The message of a refused number, naming the text that failed.
QString NotAnIntegerMessage(const QString& text);
QString NotANumberMessage(const QString& text);

}  // namespace korvato
