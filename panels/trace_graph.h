#pragma once
// A chart trace that keeps its samples and gives the chart only what it can
// show: at each draw, the lowest and the highest sample of every pixel
// column in view (DecimateTrace), worked out again only when the view, the
// plot's width or the samples changed. So a draw costs the same at any
// depth, a zoom or a larger export shows the samples at their own detail,
// and fits and the reference read the samples, not the points drawn.
#include <qcustomplot.h>

#include <cstdint>
#include <span>
#include <vector>

#include "panels/model/trace_decimation.h"

namespace korvato {

class TraceGraph : public QCPGraph {
 public:
  TraceGraph(QCPAxis* keyAxis, QCPAxis* valueAxis);

  // Sample i at x0 + i × dx on the key axis. The samples are copied into the
  // buffer the last ones held.
  void SetSamples(std::span<const float> samples, double x0, double dx);
  void ClearSamples() { SetSamples({}, 0, 1); }
  std::span<const float> samples() const { return samples_; }
  double x0() const { return x0_; }
  double dx() const { return dx_; }
  // The lowest and the highest sample; found is false without samples.
  QCPRange SampleRange(bool& found) const;

 protected:
  void draw(QCPPainter* painter) override;

 private:
  void Decimate();

  std::vector<float> samples_;
  double x0_ = 0, dx_ = 1;
  uint64_t generation_ = 0;  // counts the SetSamples calls
  struct DrawnFor {
    double lower = 0, upper = 0;
    int columns = 0;
    uint64_t generation = ~uint64_t(0);
    bool operator==(const DrawnFor&) const = default;
  } drawnFor_;
  std::vector<TracePoint> points_;
  QVector<QCPGraphData> drawn_;
};

}  // namespace korvato
