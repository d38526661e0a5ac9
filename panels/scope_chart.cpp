/*
 * Draws two channels, their frozen references, a math trace and the cursor, marker and trigger
 * lines on one plot, with time in microseconds. The constructor creates every graph once; later
 * calls only change samples, ranges and visibility. These setters do not redraw: the caller
 * finishes with ReplotInSight, which puts the drawing off while the page is hidden. Before each
 * replot DrawOverlays places the lines from cursors_ and trigger_ to fit the current view.
 */
#include "scope_chart.h"

#include <QLabel>
#include <algorithm>
#include <utility>

#include "out_of_sight.h"
#include "panels/model/time_axis.h"

namespace korvato {
namespace {

// Indexed like Cursor, as is kCursorColours: DrawOverlays casts the index to that type, so the
// orders have to agree.
constexpr const char* kCursorNames[kCursorCount] = {"CursorT1", "CursorT2", "CursorY1", "CursorY2"};

// The design's colours, given as 0x00BBGGRR.
QColor FromBgr(unsigned bgr) { return QColor(bgr & 0xFF, bgr >> 8 & 0xFF, bgr >> 16 & 0xFF); }

void PaintAxis(QCPAxis* axis, const QColor& c) {
  axis->setBasePen(QPen(c));
  axis->setTickPen(QPen(c));
  axis->setSubTickPen(QPen(c));
  axis->setTickLabelColor(c);
  axis->setLabelColor(c);
  // The grid stays grey whatever the axis colour; pen width 0 is one pixel at any scale.
  QPen grid(QColor(90, 90, 90), 0, Qt::DotLine);
  axis->grid()->setPen(grid);
}

// Ticks of 1, 2 or 5 in the unit of the span, as many as fit without two
// labels touching in the axis' font.
class TimeTicker : public QCPAxisTicker {
 public:
  explicit TimeTicker(QCPAxis* axis) : axis_(axis) {}
  // Worked out again only when the view, the axis' width or its font
  // changed: a capture drawn into the same view measures no label.
  void generate(const QCPRange& range, const QLocale&, QChar, int, QVector<double>& ticks, QVector<double>* subTicks,
                QVector<QString>* tickLabels) override {
    // Everything the ticks depend on. The default width of -1 matches no real axis, so the first
    // call works them out.
    const For now{range.lower, range.upper, axis_->axisRect()->width(), axis_->tickLabelFont()};
    if (!(now == for_)) {
      for_ = now;
      const QFontMetricsF metrics(now.font);
      // TimeAxisTicks works in seconds and the axis in microseconds, hence 1e-6 going in and 1e6
      // coming out.
      const TimeTicks t = TimeAxisTicks(
          range.lower * 1e-6, range.upper * 1e-6, now.width,
          [&](const std::string& s) { return metrics.horizontalAdvance(QString::fromStdString(s)); });
      ticks_.clear();
      for (const double s : t.at) ticks_.push_back(s * 1e6);
      labels_.clear();
      for (const auto& l : t.labels) labels_.push_back(QString::fromStdString(l));
      // Four subticks between each pair of ticks: 0 and 100 give 20, 40, 60 and 80. None lie
      // outside the outermost ticks.
      subTicks_.clear();
      for (int i = 0; i + 1 < ticks_.size(); ++i)
        for (int k = 1; k < 5; ++k) subTicks_.push_back(ticks_[i] + (ticks_[i + 1] - ticks_[i]) * k / 5);
    }
    ticks = ticks_;
    // The plot may pass null for labels or subticks it does not want.
    if (tickLabels) *tickLabels = labels_;
    if (subTicks) *subTicks = subTicks_;
  }

 private:
  struct For {
    double lower = 0, upper = 0;
    int width = -1;
    QFont font;
    bool operator==(const For&) const = default;
  };
  QCPAxis* axis_;
  For for_;
  QVector<double> ticks_, subTicks_;
  QVector<QString> labels_;
};

const QColor kCursorColours[kCursorCount] = {QColor(80, 230, 80), QColor(240, 90, 200), QColor(80, 230, 80),
                                             QColor(240, 90, 200)};

}  // namespace

ScopeChart::ScopeChart(QWidget* parent) : QCustomPlot(parent) {
  setObjectName(QStringLiteral("Chart1"));
  setMinimumSize(320, 160);
  // No legend is shown: its items would only be laid out at every replot.
  setAutoAddPlottableToLegend(false);
  // Nothing is drawn on the overlay: one paint buffer to clear and copy.
  layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
  setBackground(FromBgr(3225410));
  axisRect()->setBackground(FromBgr(3225410));
  // For example 392446 is 0x05FCFE: red 254, green 252, blue 5.
  const QColor c1 = FromBgr(16312833), c2 = FromBgr(392446);
  // QCustomPlot hides the right axis by default; the second channel is scaled on it.
  yAxis2->setVisible(true);
  PaintAxis(xAxis, QColor(200, 200, 200));
  PaintAxis(yAxis, c1);
  PaintAxis(yAxis2, c2);
  yAxis->setLabel(QStringLiteral("(V)"));
  xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new TimeTicker(xAxis)));
  wave_[0] = Trace(QStringLiteral("WaveCH1"), c1, yAxis);
  wave_[1] = Trace(QStringLiteral("WaveCH2"), c2, yAxis2);
  // The references on the grid's layer, so the live traces are drawn over
  // them.
  for (int ch = 0; ch < 2; ++ch) {
    const QColor c = ch == 0 ? c1 : c2;
    reference_[ch] = Trace(ch == 0 ? QStringLiteral("ReferenceCH1") : QStringLiteral("ReferenceCH2"),
                           QColor(c.red(), c.green(), c.blue(), 110), axisOf(ch));
    reference_[ch]->setLayer(QStringLiteral("grid"));
    reference_[ch]->setVisible(false);
  }
  // Shares the left axis, so math values are read on the first channel's scale.
  math_ = Trace(QStringLiteral("WaveMath"), QColor(240, 240, 240), yAxis);
  math_->setVisible(false);
  // The cursor lines, the markers and the trigger marks span the view; they
  // are laid out again before each replot, so zoom and pan never leave them
  // short.
  for (int i = 0; i < kCursorCount; ++i)
    cursorLine_[i] = Line(QString::fromLatin1(kCursorNames[i]), kCursorColours[i], Qt::SolidLine, yAxis);
  for (int m = 0; m < 2; ++m)
    markerLine_[m] = Line(m == 0 ? QStringLiteral("MarkerT1") : QStringLiteral("MarkerT2"), kCursorColours[m],
                          Qt::DashLine, yAxis);
  const QColor trigger(255, 170, 40);
  for (int ch = 0; ch < 2; ++ch)
    triggerLevel_[ch] = Line(ch == 0 ? QStringLiteral("TriggerLevelCH1") : QStringLiteral("TriggerLevelCH2"),
                             trigger, Qt::DashDotLine, axisOf(ch));
  triggerTime_ = Line(QStringLiteral("TriggerPosition"), trigger, Qt::DashDotLine, yAxis);
  // Hooked to the signal so that zooming and panning, which replot on their own, also place the
  // lines again.
  connect(this, &QCustomPlot::beforeReplot, this, &ScopeChart::DrawOverlays);
  xAxis->setRange(-100, 1200);
  yAxis->setRange(-10, 10);
  yAxis2->setRange(-10, 10);
}

// Starts hidden and without data; DrawOverlays shows the line once there is a position for it.
QCPGraph* ScopeChart::Line(const QString& name, const QColor& colour, Qt::PenStyle style, QCPAxis* value) {
  QCPGraph* g = addGraph(xAxis, value);
  g->setName(name);
  g->setPen(QPen(colour, 1, style));
  g->setVisible(false);
  return g;
}

TraceGraph* ScopeChart::Trace(const QString& name, const QColor& colour, QCPAxis* value) {
  auto* g = new TraceGraph(xAxis, value);  // the plot owns it
  g->setName(name);
  g->setPen(QPen(colour));
  return g;
}

// The first sample lies at time 0 and the rest follow dtUs apart. The view is left alone; FitTime
// and FitChannel adjust it.
size_t ScopeChart::SetTrace(int channel, std::span<const float> samples, double dtUs) {
  wave_[size_t(channel)]->SetSamples(samples, 0, dtUs);
  return samples.size();
}

void ScopeChart::SetMath(MathOp op, std::span<const float> samples, double dtUs) {
  math_->SetSamples(samples, 0, dtUs);
  // An empty result hides the trace even when an operation is chosen.
  math_->setVisible(op != MathOp::None && !samples.empty());
}

// Replaces both references at once; a channel that is hidden or has no samples ends up with its
// reference hidden.
void ScopeChart::FreezeReference() {
  for (int ch = 0; ch < 2; ++ch) {
    const TraceGraph* live = wave_[ch];
    // Taken with its own start and step, so the reference keeps its place in time when later
    // captures use another dtUs.
    reference_[ch]->SetSamples(live->samples(), live->x0(), live->dx());
    reference_[ch]->setVisible(live->visible() && !live->samples().empty());
  }
}

void ScopeChart::ClearReference() {
  for (TraceGraph* g : reference_) {
    g->ClearSamples();
    g->setVisible(false);
  }
}

bool ScopeChart::hasReference() const {
  return std::any_of(reference_.begin(), reference_.end(), [](QCPGraph* g) { return g->visible(); });
}

void ScopeChart::FitTime(size_t samples, double dtUs) {
  // FitCapture wants samples per second: a dtUs of 0.5 gives 2000000. dtUs must not be 0.
  const TimeRange r = FitCapture(samples, 1e6 / dtUs);
  // An empty range leaves the view as it is.
  if (r.upperS > r.lowerS) xAxis->setRange(r.lowerS * 1e6, r.upperS * 1e6);
}

bool ScopeChart::FitChannel(int channel) {
  bool found = false;
  const QCPRange r = wave_[size_t(channel)]->SampleRange(found);
  // No range was found in the samples, so the axis keeps its view.
  if (!found) return false;
  QCPAxis* axis = axisOf(channel);
  if (r.upper > r.lower) {
    axis->setRange(r);
  } else {
    // A flat trace has no height to fit, so the axis keeps its span and centres on the value: -10
    // to 10 with a trace at 3 becomes -7 to 13.
    const double half = axis->range().size() / 2;
    axis->setRange(r.lower - half, r.lower + half);
  }
  return true;
}

void ScopeChart::ReplotInSight() {
  // Assigned on every call, so several captures while hidden leave one pending replot, and a
  // replot in sight clears it.
  stale_ = OutOfSight(this);
  if (!stale_) replot();
}

void ScopeChart::showEvent(QShowEvent* event) {
  QCustomPlot::showEvent(event);
  // The flag is cleared before drawing, so being shown again without new data costs no replot.
  if (std::exchange(stale_, false)) replot();
}

void ScopeChart::SetCornerLabel(QLabel* label) {
  corner_ = label;
  // The chart becomes the parent and deletes the label with itself. Reparenting hides a widget,
  // hence the show() below.
  label->setParent(this);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, QColor(255, 170, 40));
  label->setPalette(p);
  label->show();
}

void ScopeChart::DrawOverlays() {
  if (corner_) {
    // The text may have changed since the last replot, and its width decides where the label
    // starts.
    corner_->adjustSize();
    corner_->move(axisRect()->rect().right() - corner_->width() - 4, axisRect()->rect().top() + 2);
  }
  // The unit follows the visible span, so it changes with zoom: 1300 microseconds are passed as
  // 0.0013 seconds.
  xAxis->setLabel(QString::fromUtf8(TimeUnitFor(xAxis->range().size() * 1e-6).name));
  const QCPRange t = xAxis->range(), v = yAxis->range();
  // Spans the left axis' range, so it suits only graphs on yAxis. The final true tells the graph
  // that its keys are already sorted.
  const auto vertical = [&](QCPGraph* g, double x) { g->setData({x, x}, {v.lower, v.upper}, true); };
  for (int i = 0; i < kCursorCount; ++i) {
    // Without a cursor model all cursor lines are hidden, as are the markers below.
    const auto at = cursors_ ? cursors_->position(Cursor(i)) : std::nullopt;
    cursorLine_[i]->setVisible(at.has_value());
    if (!at) continue;
    if (Cursor(i) == Cursor::T1 || Cursor(i) == Cursor::T2)
      vertical(cursorLine_[i], *at);
    else
      cursorLine_[i]->setData({t.lower, t.upper}, {*at, *at}, true);
  }
  for (int m = 0; m < 2; ++m) {
    const auto at = cursors_ ? cursors_->marker(m) : std::nullopt;
    markerLine_[m]->setVisible(at.has_value());
    if (at) vertical(markerLine_[m], double(*at));
  }
  for (int ch = 0; ch < 2; ++ch) {
    // Only the trigger channel's line shows; it sits on that channel's own axis, so levelV is read
    // on the matching scale.
    const bool shown = trigger_ && trigger_->channel == ch;
    triggerLevel_[ch]->setVisible(shown);
    if (shown) triggerLevel_[ch]->setData({t.lower, t.upper}, {trigger_->levelV, trigger_->levelV}, true);
  }
  triggerTime_->setVisible(trigger_.has_value());
  if (trigger_) vertical(triggerTime_, trigger_->timeUs);
}

}  // namespace korvato
