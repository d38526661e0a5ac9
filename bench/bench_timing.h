#pragma once
// What the benchmark programs time with: the median of their runs and the
// milliseconds since a moment.
#include <algorithm>
#include <chrono>
#include <vector>

namespace korvato::bench {

using Steady = std::chrono::steady_clock;

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

inline double MsSince(Steady::time_point t) {
  return std::chrono::duration<double, std::milli>(Steady::now() - t).count();
}

}  // namespace korvato::bench
