/*
 * Builds translated messages for refused number entries; BoxIntMessage picks one from the refusal
 * recorded with the value.
 */
#include "number_messages.h"

#include <QCoreApplication>

namespace korvato {

QString NotAnIntegerMessage(const QString& text) {
  return QCoreApplication::translate("korvato", "“%1”不是有效的整数值").arg(text);
}

QString NotANumberMessage(const QString& text) {
  return QCoreApplication::translate("korvato", "“%1”不是有效的浮点数值").arg(text);
}

QString OutOfRangeMessage(const QString& text, const QString& lo, const QString& hi) {
  // One arg call with three strings fills all the markers in a single pass, so a %2 inside text
  // stays as typed.
  return QCoreApplication::translate("korvato", "“%1”超出范围 %2 … %3").arg(text, lo, hi);
}

QString BoxIntMessage(const QString& text, const BoxInt& read, IntSpan span) {
  switch (read.refusal) {
    case BoxRefusal::None:
      return {};
    case BoxRefusal::NotANumber:
      return NotAnIntegerMessage(text);
    case BoxRefusal::OutOfRange:
      // Leaves the switch for the range message after it, whose limits come from span.
      break;
  }
  return OutOfRangeMessage(text, QString::number(span.lo), QString::number(span.hi));
}

}  // namespace korvato
