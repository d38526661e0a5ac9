#include "panels/model/trace_decimation.h"

#include <algorithm>
#include <cmath>

namespace korvato {

void DecimateTrace(std::span<const float> samples, double x0, double dx, double viewLo, double viewHi, int columns,
                   std::vector<TracePoint>& out) {
  out.clear();
  const auto n = double(samples.size());
  if (samples.empty() || !(dx > 0) || !(viewHi > viewLo) || columns < 1 || !std::isfinite(x0) ||
      !std::isfinite(viewHi - viewLo) || !std::isfinite(dx))
    return;
  // The samples in view, from the one at or before its left edge to the one
  // at or after its right edge.
  const double lo = std::clamp(std::floor((viewLo - x0) / dx), 0.0, n - 1);
  const double hi = std::clamp(std::ceil((viewHi - x0) / dx), 0.0, n - 1);
  const auto first = size_t(lo), last = size_t(hi);
  if (first > last) return;
  const auto at = [&](size_t i) { return TracePoint{x0 + double(i) * dx, double(samples[i])}; };
  if (last - first + 1 <= size_t(columns) * 3) {
    for (size_t i = first; i <= last; ++i) out.push_back(at(i));
    return;
  }
  out.push_back(at(first));
  // Column c holds the samples from the first at or after its left edge.
  const double width = (viewHi - viewLo) / columns;
  const auto edge = [&](int c) {
    const double i = std::ceil((viewLo + c * width - x0) / dx);
    return size_t(std::clamp(i, double(first + 1), double(last)));
  };
  size_t begin = edge(0);
  for (int c = 0; c < columns; ++c) {
    const size_t end = c + 1 == columns ? last : edge(c + 1);
    if (end <= begin) continue;
    size_t lowest = begin, highest = begin;
    for (size_t i = begin + 1; i < end; ++i) {
      if (samples[i] < samples[lowest]) lowest = i;
      if (samples[i] > samples[highest]) highest = i;
    }
    out.push_back(at(std::min(lowest, highest)));
    if (lowest != highest) out.push_back(at(std::max(lowest, highest)));
    begin = end;
  }
  out.push_back(at(last));
}

}  // namespace korvato
