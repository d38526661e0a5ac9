#include "trace_graph.h"

#include <algorithm>

namespace korvato {

TraceGraph::TraceGraph(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPGraph(keyAxis, valueAxis) {}

void TraceGraph::SetSamples(std::span<const float> samples, double x0, double dx) {
  samples_.assign(samples.begin(), samples.end());
  x0_ = x0;
  dx_ = dx;
  ++generation_;
}

QCPRange TraceGraph::SampleRange(bool& found) const {
  found = !samples_.empty();
  if (!found) return {};
  const auto [lo, hi] = std::minmax_element(samples_.begin(), samples_.end());
  return {double(*lo), double(*hi)};
}

void TraceGraph::Decimate() {
  const QCPRange view = keyAxis()->range();
  const DrawnFor now{view.lower, view.upper, std::max(1, keyAxis()->axisRect()->width()), generation_};
  if (now == drawnFor_) return;
  drawnFor_ = now;
  DecimateTrace(samples_, x0_, dx_, view.lower, view.upper, now.columns, points_);
  // The container shares drawn_'s buffer: let go of it first, so that the
  // buffer is refilled in place rather than copied.
  data()->clear();
  drawn_.resize(qsizetype(points_.size()));
  for (size_t i = 0; i < points_.size(); ++i) drawn_[qsizetype(i)] = QCPGraphData(points_[i].x, points_[i].y);
  data()->set(drawn_, true);
}

void TraceGraph::draw(QCPPainter* painter) {
  if (keyAxis() && keyAxis()->axisRect()) Decimate();
  QCPGraph::draw(painter);
}

}  // namespace korvato
