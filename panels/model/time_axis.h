#pragma once
// The oscilloscope's time axis: the unit its span reads best in (ns, µs, ms
// or s), and tick steps of 1, 2 or 5 times a power of ten, wide enough that
// no two tick labels touch. Times here are in seconds.
#include <functional>
#include <string>
#include <vector>

namespace korvato {

struct TimeUnit {
  const char* name;  // "ns", "µs", "ms", "s" (UTF-8)
  double seconds;    // one unit in seconds
};

// The largest unit in which the span is at least 1.
TimeUnit TimeUnitFor(double spanSeconds);

struct TimeTicks {
  double step = 0;  // seconds between ticks
  TimeUnit unit{"s", 1};
  std::vector<double> at;            // tick times in seconds
  std::vector<std::string> labels;   // each tick in `unit`, as few decimals as the step needs
};

// The finest 1-2-5 step whose labels, measured by `width` (pixels of a
// label's text), fit `pixels` with `gap` pixels between neighbours.
TimeTicks TimeAxisTicks(double lowerS, double upperS, double pixels,
                        const std::function<double(const std::string&)>& width, double gap = 12);

// The whole capture in view: its first to its last sample.
struct TimeRange {
  double lowerS = 0, upperS = 0;
};
TimeRange FitCapture(size_t samples, double rateHz);

}  // namespace korvato
