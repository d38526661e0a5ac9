/*
 * Stateless arithmetic on traces: interpolation at a time turned into a sample position,
 * sample-wise combination of two channels, and a trigger conversion whose two directions invert
 * each other up to rounding and the register's limits.
 */
#include "panels/model/trace_math.h"

#include <algorithm>
#include <cmath>

namespace korvato {

std::optional<double> TraceValueAt(std::span<const float> s, double rateHz, double timeS) {
  if (s.empty() || !(rateHz > 0) || !std::isfinite(timeS)) return std::nullopt;
  const double at = timeS * rateHz;
  const double last = double(s.size() - 1);
  // Half a part in a million of a sample of slack, for a cursor placed on
  // the last sample through a pixel conversion.
  if (at < -1e-6 || at > last + 1e-6) return std::nullopt;
  // The slack may leave the position just below 0, which must not reach the cast to an unsigned
  // index.
  const double clamped = std::clamp(at, 0.0, last);
  const size_t i = size_t(std::floor(clamped));
  // On the last sample there is no right neighbour to interpolate towards.
  if (i + 1 >= s.size()) return double(s[i]);
  const double f = clamped - double(i);
  return double(s[i]) + f * (double(s[i + 1]) - double(s[i]));
}

std::vector<float> MathChannel(MathOp op, std::span<const float> ch1, std::span<const float> ch2) {
  if (op == MathOp::None) return {};
  const size_t n = std::min(ch1.size(), ch2.size());
  std::vector<float> out(n);
  for (size_t i = 0; i < n; ++i) {
    const float a = ch1[i], b = ch2[i];
    out[i] = op == MathOp::Sum ? a + b : op == MathOp::Difference ? a - b : a * b;
  }
  return out;
}

double TriggerLevelVolts(int level, double halfSpanV) { return (double(level) - 32768.0) / 32768.0 * halfSpanV; }

int TriggerLevelFromVolts(double volts, double halfSpanV) {
  if (!(halfSpanV > 0)) return 32768;
  // With a half-span of 10 V, 5 V gives 49152, while 10 V would give 65536 and is held at 65535.
  return int(std::clamp(std::lround(volts / halfSpanV * 32768.0 + 32768.0), 0L, 65535L));
}

}  // namespace korvato
