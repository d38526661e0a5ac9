#pragma once
// A trace as the chart draws it: of the samples in view, the lowest and the
// highest of each pixel column, in the order they came, so that a line
// through them makes the picture the samples themselves make, from a few
// points a column whatever the depth. Readouts, measurements and exports
// read the samples, never these points.
#include <span>
#include <vector>

namespace korvato {

struct TracePoint {
  double x = 0, y = 0;
};

// Sample i lies at x = x0 + i × dx; the view [viewLo, viewHi] is `columns`
// pixels wide. `out` is refilled (its capacity kept). Where a column holds
// fewer than three samples, they are all drawn; the sample just outside
// each side of the view is kept, so the line runs to the view's edges.
void DecimateTrace(std::span<const float> samples, double x0, double dx, double viewLo, double viewHi, int columns,
                   std::vector<TracePoint>& out);

}  // namespace korvato
