// The oscilloscope page's parts that follow each capture and drive it as a
// scope: the column of the chart with what lies above and under it, the
// time fit, trigger marks, math, the measurements under the chart, and
// run/stop/single with the keys.
#include <qcustomplot.h>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "link/acquisition_table.h"
#include "panels/model/trace_math.h"
#include "scope_chart.h"
#include "scope_controls.h"
#include "scope_keys.h"
#include "scope_panel.h"
#include "scope_tool_bar.h"
#include "scope_views.h"

namespace korvato {
namespace {

constexpr int kSingleTrigger = 2;  // ComboBoxTrigMode's "单次触发"

}  // namespace

QWidget* ScopePanel::BuildChartColumn() {
  auto* column = new QWidget(this);
  auto* v = new QVBoxLayout(column);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(2);
  toolBar_ = new ScopeToolBar(this);
  views_ = new ScopeViews(this);
  underChart_ = new QVBoxLayout;
  underChart_->setSpacing(0);
  v->addWidget(chart_, 1);
  v->addLayout(underChart_);
  v->addWidget(views_);
  chart_->SetCornerLabel(toolBar_->stateLabel());
  connect(toolBar_, &ScopeToolBar::runStopClicked, this, &ScopePanel::RunStopClick);
  connect(toolBar_, &ScopeToolBar::singleClicked, this, &ScopePanel::SingleClick);
  connect(toolBar_, &ScopeToolBar::fitTimeClicked, this, [this] {
    const size_t n = std::max(shown_.points[0], shown_.points[1]);
    if (n) chart_->FitTime(n, 1e6 / shown_.rateHz);
    chart_->replot(QCustomPlot::rpQueuedReplot);
  });
  connect(toolBar_, &ScopeToolBar::clearCursorsClicked, this, [this] {
    cursors_.Clear();
    ShowReadouts();
    chart_->replot(QCustomPlot::rpQueuedReplot);
  });
  connect(toolBar_, &ScopeToolBar::mathChosen, this, [this] {
    ShowMath();
    chart_->replot(QCustomPlot::rpQueuedReplot);
  });
  connect(toolBar_, &ScopeToolBar::referenceClicked, this, [this] {
    if (chart_->hasReference())
      chart_->ClearReference();
    else
      chart_->FreezeReference();
    toolBar_->SetReferenceShown(chart_->hasReference());
    chart_->replot(QCustomPlot::rpQueuedReplot);
  });
  auto* keys = new ScopeKeys(this);
  connect(keys, &ScopeKeys::runStop, this, &ScopePanel::RunStopClick);
  connect(keys, &ScopeKeys::single, this, &ScopePanel::SingleClick);
  connect(keys, &ScopeKeys::timeBase, this, &ScopePanel::StepTimeBase);
  connect(keys, &ScopeKeys::range, this, &ScopePanel::StepRange);
  connect(keys, &ScopeKeys::channel, this, &ScopePanel::ChooseChannel);
  return column;
}

std::optional<double> ScopePanel::TraceAt(int channel, double timeUs) const {
  return TraceValueAt(shown_.channel(channel), shown_.rateHz, timeUs * 1e-6);
}

// After a capture was drawn: the time axis fits a capture of a new length
// or rate, the axes that follow their trace fit it, and what is worked out
// from the samples follows them.
void ScopePanel::AfterDraw() {
  const size_t n = std::max(shown_.points[0], shown_.points[1]);
  if (n && std::pair(n, shown_.rateHz) != fittedTo_) {
    chart_->FitTime(n, 1e6 / shown_.rateHz);
    fittedTo_ = {n, shown_.rateHz};
  }
  for (int ch = 0; ch < 2; ++ch)
    if (autoScale_[size_t(ch)]) chart_->FitChannel(ch);
  ShowMath();
  PlaceTrigger();  // the chart is replotted once, by the caller
  ShowReadouts();
  views_->Show({shown_.channel(0), shown_.channel(1)}, shown_.rateHz, shown_.mode);
  if (run_.CaptureArrived()) ButtonStopDSOClick();
  toolBar_->ShowRunState(run_.state());
}

void ScopePanel::ShowMath() {
  const MathOp op = toolBar_->math();
  const std::vector<float> math = MathChannel(op, shown_.channel(0), shown_.channel(1));
  chart_->SetMath(op, math, shown_.rateHz > 0 ? 1e6 / shown_.rateHz : 1);
}

// The level in volts of the trigger channel's range, and both marks on the
// chart: the level on that channel's axis, the position in the capture.
void ScopePanel::ShowTrigger() {
  PlaceTrigger();
  chart_->replot(QCustomPlot::rpQueuedReplot);
}

void ScopePanel::PlaceTrigger() {
  const int ch = std::clamp(controls_->trigChan()->currentIndex(), 0, 1);
  const double volts =
      TriggerLevelVolts(controls_->trigLevel()->value(), HalfSpan(std::max(0, controls_->range(ch)->checkedId())));
  // The middle of the bar is half a step below 0 V: it reads 0.000, not -0.000.
  const double shown = std::round(volts * 1000) / 1000;
  controls_->trigLevelLabel()->setText(QString::asprintf("%.3f V", shown == 0 ? 0.0 : shown));
  const double depth = ChoiceAt(kSampleDepths, controls_->depth()->currentIndex()).value;
  const double timeUs =
      depth * controls_->trigPos()->value() / 100 * 1e6 / SampleRateHz(controls_->rate()->currentIndex());
  chart_->SetTrigger({ch, volts, timeUs});
}

// Automatic reading is what runs the capture; a capture start from a
// setting or the mode switches it on as the run button does.
void ScopePanel::FollowAutoRead(bool on) {
  if (on && run_.state() == RunState::Stopped) run_.Start(trigModeIndex() == kSingleTrigger);
  if (!on) run_.Stop();
  toolBar_->ShowRunState(run_.state());
}

void ScopePanel::Run(bool single) {
  {
    // The mode box starts a capture of its own when it changes.
    const QSignalBlocker quiet(controls_->trigMode());
    if (single)
      controls_->trigMode()->setCurrentIndex(kSingleTrigger);
    else if (controls_->trigMode()->currentIndex() == kSingleTrigger)
      controls_->trigMode()->setCurrentIndex(0);
  }
  run_.Start(single);
  toolBar_->ShowRunState(run_.state());
  CaptureStart();
}

void ScopePanel::RunStopClick() {
  if (run_.state() == RunState::Stopped)
    Run(false);
  else
    ButtonStopDSOClick();
}

void ScopePanel::SingleClick() { Run(true); }

void ScopePanel::ShowStopped() {
  run_.Stop();
  toolBar_->ShowRunState(run_.state());
}

void ScopePanel::StepTimeBase(int step) {
  const int index = std::clamp(controls_->rate()->currentIndex() + step, 0, controls_->rate()->count() - 1);
  if (index == controls_->rate()->currentIndex()) return;
  controls_->rate()->setCurrentIndex(index);
  ComboBoxFreqSelect();
  ShowTrigger();
}

void ScopePanel::StepRange(int step) {
  const int ch = toolBar_->channel();
  const int index = std::clamp(controls_->range(ch)->checkedId() + step, 0, 7);
  if (index == controls_->range(ch)->checkedId() || !controls_->rangeBox(ch)->isEnabled()) return;
  controls_->range(ch)->button(index)->setChecked(true);
  RangeSet(ch);
}

void ScopePanel::ChooseChannel(int channel) { toolBar_->SetChannel(channel); }

}  // namespace korvato
