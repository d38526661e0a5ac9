/*
 * Finds a time axis's ticks by trial. A step near a twentieth of the span is rounded up to the
 * 1-2-5 series, its ticks are labelled and measured with the caller's width function, and the step
 * widens until neighbouring labels clear the gap. The unit is fixed from the span before the
 * search, so every trial is labelled in the same one.
 */
#include "panels/model/time_axis.h"

#include <cmath>
#include <cstdio>

namespace korvato {
namespace {

// From a step of 10^e: 1, 2, 5 · 10^e, then the next power.
double NextNiceStep(double step) {
  // Without the 1e-9, a power of ten whose logarithm lands just short would give m near 10 and
  // return the same step, unwidened.
  const double p = std::pow(10, std::floor(std::log10(step) + 1e-9));
  const double m = step / p;
  if (m < 1.5) return 2 * p;
  if (m < 3.5) return 5 * p;
  return 10 * p;
}

double NiceAtLeast(double step) {
  const double p = std::pow(10, std::floor(std::log10(step)));
  for (const double m : {1.0, 2.0, 5.0, 10.0})
    if (m * p >= step * (1 - 1e-9)) return m * p;
  return 10 * p;
}

std::string Label(double value, int decimals) {
  char buf[64];
  // A tick at a rounding distance from 0 reads 0, not -0.
  if (std::fabs(value) < 1e-12) value = 0;
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

}  // namespace

TimeUnit TimeUnitFor(double span) {
  span = std::fabs(span);
  if (span >= 1) return {"s", 1};
  if (span >= 1e-3) return {"ms", 1e-3};
  if (span >= 1e-6) return {"\xC2\xB5s", 1e-6};
  return {"ns", 1e-9};
}

TimeTicks TimeAxisTicks(double lower, double upper, double pixels,
                        const std::function<double(const std::string&)>& width, double gap) {
  TimeTicks t;
  if (!(upper > lower) || !(pixels > 0)) return t;
  t.unit = TimeUnitFor(upper - lower);
  // Start at a step of some 20 ticks and widen it until the labels fit.
  double step = NiceAtLeast((upper - lower) / 20);
  for (int tries = 0; tries < 40; ++tries, step = NextNiceStep(step)) {
    const double inUnit = step / t.unit.seconds;
    // A step of 0.05 units has floor(log10) = -2, hence two decimals; steps of one unit and more
    // need none.
    const int decimals = std::max(0, int(-std::floor(std::log10(inUnit) + 1e-9)));
    t.at.clear();
    t.labels.clear();
    double widest = 0;
    // Multiplying by a whole k avoids the drift of repeated addition, and the 1e-9 keeps a tick
    // lying on the lower edge.
    for (double k = std::ceil(lower / step - 1e-9); k * step <= upper * (1 + 1e-12) + 1e-300; k += 1) {
      t.at.push_back(k * step);
      t.labels.push_back(Label(k * step / t.unit.seconds, decimals));
      widest = std::max(widest, width(t.labels.back()));
      if (t.at.size() > 1000) break;
    }
    t.step = step;
    const double pixelsPerStep = pixels * step / (upper - lower);
    if (pixelsPerStep >= widest + gap) break;
  }
  return t;
}

TimeRange FitCapture(size_t samples, double rateHz) {
  if (samples < 2 || !(rateHz > 0)) return {0, samples ? 1 / std::max(rateHz, 1e-300) : 0};
  // 1001 samples at 1000 Hz enclose 1000 intervals, so the range ends at 1 s.
  return {0, double(samples - 1) / rateHz};
}

}  // namespace korvato
