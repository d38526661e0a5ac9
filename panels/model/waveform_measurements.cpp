#include "panels/model/waveform_measurements.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace korvato {
namespace {

// Where the line from sample i-1 to sample i meets `level`, in samples.
double Crossing(std::span<const float> s, size_t i, double level) {
  const double a = s[i - 1], b = s[i];
  return b == a ? double(i) : double(i - 1) + (level - a) / (b - a);
}

struct Edges {
  std::vector<double> rising, falling;  // middle crossings, in samples
};

// An edge counts once the trace has passed from below 30 % to above 70 % of
// its span (or back); its time is the last middle crossing on the way.
Edges FindEdges(std::span<const float> s, double lo, double span) {
  const double low = lo + 0.3 * span, high = lo + 0.7 * span, mid = lo + 0.5 * span;
  Edges e;
  int state = s[0] <= low ? -1 : s[0] >= high ? 1 : 0;
  double lastUp = -1, lastDown = -1;
  for (size_t i = 1; i < s.size(); ++i) {
    const double v = s[i];
    if (s[i - 1] < mid && v >= mid) lastUp = Crossing(s, i, mid);
    if (s[i - 1] > mid && v <= mid) lastDown = Crossing(s, i, mid);
    if (v >= high && state != 1) {
      if (state == -1 && lastUp >= 0) e.rising.push_back(lastUp);
      state = 1;
    } else if (v <= low && state != -1) {
      if (state == 1 && lastDown >= 0) e.falling.push_back(lastDown);
      state = -1;
    }
  }
  return e;
}

// Mean time from the last crossing of `from` to the crossing of `to`, over
// every transition that passes both (rising when from < to).
std::optional<double> TransitionTime(std::span<const float> s, double from, double to) {
  const bool up = from < to;
  const auto below = [up](double v, double level) { return up ? v < level : v > level; };
  bool armed = below(s[0], from);
  double start = -1, sum = 0;
  int count = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    const double a = s[i - 1], b = s[i];
    if (below(b, from)) {
      armed = true;
      start = -1;
      continue;
    }
    if (armed && below(a, from) && !below(b, from)) start = Crossing(s, i, from);
    if (armed && start >= 0 && below(a, to) && !below(b, to)) {
      sum += Crossing(s, i, to) - start;
      ++count;
      armed = false;
      start = -1;
    }
  }
  if (count == 0) return std::nullopt;
  return sum / count;
}

}  // namespace

WaveformMeasurements MeasureWaveform(std::span<const float> s, double rateHz) {
  WaveformMeasurements m;
  if (s.empty() || !(rateHz > 0)) return m;
  float lo = s[0], hi = s[0];
  double sum = 0, squares = 0;
  for (const float v : s) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    sum += v;
    squares += double(v) * v;
  }
  const double n = double(s.size());
  m.vminV = lo;
  m.vmaxV = hi;
  m.vppV = double(hi) - double(lo);
  m.meanV = sum / n;
  m.rmsV = std::sqrt(squares / n);
  const double span = double(hi) - double(lo);
  // Below a microvolt the trace is flat: its "edges" would be rounding.
  if (s.size() < 3 || span < 1e-6) return m;

  const double dt = 1 / rateHz;
  const Edges e = FindEdges(s, lo, span);
  if (e.rising.size() >= 2) {
    const double periodSamples = (e.rising.back() - e.rising.front()) / double(e.rising.size() - 1);
    m.periodS = periodSamples * dt;
    m.frequencyHz = 1 / *m.periodS;
    // High time of each whole period: its rising edge to the falling one
    // inside it.
    double high = 0, whole = 0;
    size_t f = 0;
    for (size_t k = 0; k + 1 < e.rising.size(); ++k) {
      while (f < e.falling.size() && e.falling[f] <= e.rising[k]) ++f;
      if (f < e.falling.size() && e.falling[f] < e.rising[k + 1]) {
        high += e.falling[f] - e.rising[k];
        whole += e.rising[k + 1] - e.rising[k];
      }
    }
    if (whole > 0) m.dutyPercent = 100 * high / whole;
    // Mean and RMS over whole periods, so a part period at the end does not
    // weigh in.
    const size_t from = size_t(std::ceil(e.rising.front())), to = size_t(std::ceil(e.rising.back()));
    double cycleSum = 0, cycleSquares = 0;
    for (size_t i = from; i < to; ++i) {
      cycleSum += s[i];
      cycleSquares += double(s[i]) * s[i];
    }
    if (to > from) {
      m.meanV = cycleSum / double(to - from);
      m.rmsV = std::sqrt(cycleSquares / double(to - from));
    }
  }
  const double p10 = lo + 0.1 * span, p90 = lo + 0.9 * span;
  if (const auto r = TransitionTime(s, p10, p90)) m.riseS = *r * dt;
  if (const auto f = TransitionTime(s, p90, p10)) m.fallS = *f * dt;
  return m;
}

}  // namespace korvato

namespace korvato {

std::string MeasurementText(const std::optional<double>& value, const char* unit) {
  if (!value || !std::isfinite(*value)) return "\xE2\x80\x94";
  const std::string u = unit;
  char buf[64];
  if (u == "%") {
    std::snprintf(buf, sizeof buf, "%.1f %%", *value);
    return buf;
  }
  static const struct {
    double scale;
    const char* prefix;
  } prefixes[] = {{1e9, "G"}, {1e6, "M"}, {1e3, "k"}, {1, ""}, {1e-3, "m"}, {1e-6, "\xC2\xB5"}, {1e-9, "n"}, {1e-12, "p"}};
  const double a = std::fabs(*value);
  double scale = 1;
  const char* prefix = "";
  if (a > 0) {
    for (const auto& p : prefixes) {
      scale = p.scale;
      prefix = p.prefix;
      if (a >= p.scale * 0.99995) break;
    }
  }
  const double v = *value / scale;
  // Four significant digits: 1.234, 12.34, 123.4.
  const double av = std::fabs(v);
  const int decimals = av >= 99.995 ? 1 : av >= 9.9995 ? 2 : 3;
  std::snprintf(buf, sizeof buf, "%.*f %s%s", decimals, v == 0 ? 0.0 : v, prefix, unit);
  return buf;
}

}  // namespace korvato
