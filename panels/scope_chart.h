#pragma once
// Chart1 of the oscilloscope: the two channel traces on their own vertical
// axes, a time axis whose unit and ticks follow its span, and what is drawn
// over the traces: the cursor lines, the two markers, the trigger level and
// position, the math channel and the frozen reference traces. Times on the
// chart are in microseconds from a capture's first sample.
#include <array>
#include <optional>
#include <span>

#include <qcustomplot.h>

#include "panels/model/scope_cursors.h"
#include "panels/model/trace_math.h"
#include "trace_graph.h"

class QLabel;

namespace korvato {

// The trigger as the capture set-up has it: its level on the channel's axis
// and its place in the capture.
struct TriggerMarks {
  int channel = 0;
  double levelV = 0;
  double timeUs = 0;
};

class ScopeChart : public QCustomPlot {
  Q_OBJECT
 public:
  explicit ScopeChart(QWidget* parent = nullptr);

  TraceGraph* wave(int channel) const { return wave_[size_t(channel)]; }
  QCPAxis* axisOf(int channel) const { return channel == 0 ? yAxis : yAxis2; }
  void SetCursors(const ScopeCursors* cursors) { cursors_ = cursors; }
  void SetTrigger(const TriggerMarks& t) { trigger_ = t; }
  // A label kept in the plot's top right corner (the capture's state).
  void SetCornerLabel(QLabel* label);

  // One channel's samples at `dtUs` apart (an empty span clears it); the
  // samples taken.
  size_t SetTrace(int channel, std::span<const float> samples, double dtUs);
  // The math channel, on CH1's axis; an empty span hides it.
  void SetMath(MathOp op, std::span<const float> samples, double dtUs);
  // The traces now shown stay as the reference until cleared.
  void FreezeReference();
  void ClearReference();
  bool hasReference() const;

  // The whole capture of `samples` at `dtUs` in view.
  void FitTime(size_t samples, double dtUs);
  // A channel's axis from its trace's lowest to its highest point (a flat
  // trace keeps the span, centred on it); false without a trace.
  bool FitChannel(int channel);
  // Replotted now when in sight, else when next shown: captures arriving
  // while another page is in front cost no drawing.
  void ReplotInSight();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void DrawOverlays();
  QCPGraph* Line(const QString& name, const QColor& colour, Qt::PenStyle style, QCPAxis* value);
  TraceGraph* Trace(const QString& name, const QColor& colour, QCPAxis* value);

  std::array<TraceGraph*, 2> wave_{};
  std::array<TraceGraph*, 2> reference_{};
  TraceGraph* math_ = nullptr;
  std::array<QCPGraph*, kCursorCount> cursorLine_{};
  std::array<QCPGraph*, 2> markerLine_{};
  std::array<QCPGraph*, 2> triggerLevel_{};  // on CH1's or CH2's axis
  QCPGraph* triggerTime_ = nullptr;
  const ScopeCursors* cursors_ = nullptr;
  std::optional<TriggerMarks> trigger_;
  QLabel* corner_ = nullptr;
  bool stale_ = false;  // a replot waits for the next show
};

}  // namespace korvato
