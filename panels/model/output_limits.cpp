/*
 * Parses the typed text of an output box into an int, or says whether it was no number or out of
 * range.
 */
#include "panels/model/output_limits.h"

#include <cmath>

namespace korvato {

BoxInt ReadBoxInt(const QString& text, IntSpan span) {
  bool ok = false;
  const qlonglong v = text.trimmed().toLongLong(&ok, 10);
  if (!ok) return {std::nullopt, BoxRefusal::NotANumber};
  // Parsing in 64 bits lets 3000000000 be refused as out of range, not as no number.
  if (v < span.lo || v > span.hi) return {std::nullopt, BoxRefusal::OutOfRange};
  return {int(v), BoxRefusal::None};
}

BoxInt ReadTvccMv(const QString& text) {
  bool ok = false;
  const double volts = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(volts)) return {std::nullopt, BoxRefusal::NotANumber};
  // Rounded before the range check, so "65.5354" is accepted as 65535 and "-0.0004" as 0.
  const double mv = std::round(volts * 1000);
  if (mv < 0 || mv > kTvccMaxMv) return {std::nullopt, BoxRefusal::OutOfRange};
  return {int(mv), BoxRefusal::None};
}

}  // namespace korvato
