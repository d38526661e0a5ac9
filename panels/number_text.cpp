/*
 * Turns text typed into boxes into numbers, giving no value for a text that fails, and words the
 * refusals.
 */
#include "number_text.h"

#include <QCoreApplication>
#include <cmath>

namespace korvato {

std::optional<int> StrictInt(const QString& text, int lo, int hi) {
  bool ok = false;
  // Read in 64 bits and compared before narrowing, so "3000000000" is refused instead of wrapping
  // into an int.
  const qlonglong v = text.trimmed().toLongLong(&ok, 10);
  if (!ok || v < lo || v > hi) return std::nullopt;
  return int(v);
}

int TolerantInt(const QString& text, int lo, int hi) { return StrictInt(text, lo, hi).value_or(0); }

std::optional<double> StrictFloat(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

QString NotAnIntegerMessage(const QString& text) {
  return QCoreApplication::translate("korvato", "“%1”不是有效的整数值").arg(text);
}

QString NotANumberMessage(const QString& text) {
  return QCoreApplication::translate("korvato", "“%1”不是有效的浮点数值").arg(text);
}

}  // namespace korvato
