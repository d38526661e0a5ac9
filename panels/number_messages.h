#pragma once
// What a page says when a number typed into a box is refused (the reads are
// base/numbers.h and model/output_limits.h).
#include <QString>

#include "panels/model/output_limits.h"

namespace korvato {

// The message of a refused number, naming the text that failed.
QString NotAnIntegerMessage(const QString& text);
QString NotANumberMessage(const QString& text);
// A number outside what the box takes, naming the span.
QString OutOfRangeMessage(const QString& text, const QString& lo, const QString& hi);
// The reason for a box's whole-number read; empty when it was taken.
QString BoxIntMessage(const QString& text, const BoxInt& read, IntSpan span);

}  // namespace korvato
