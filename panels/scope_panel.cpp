#include "scope_panel.h"

#include <qcustomplot.h>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "base/app_settings.h"
#include "chart_mouse.h"
#include "comm/instrument_link.h"
#include "decode_panel.h"
#include "control_settings.h"
#include "panels/model/trace_math.h"
#include "scope_chart.h"
#include "scope_controls.h"
#include "scope_keys.h"
#include "scope_tool_bar.h"
#include "scope_views.h"
#include "link/acquisition_table.h"
#include "link/instrument_blocks.h"
#include "link/limits.h"
#include "link/registers.h"
#include "save_dialog.h"
#include "value_name.h"

namespace korvato {
namespace {

constexpr qint64 kDecodeWaitMs = 1000;

// Draws are merged to at most one a frame of the screen; a screen that
// tells no rate (a virtual one) is taken as 60 Hz.
int FrameIntervalMs(const QScreen* screen) {
  const double hz = screen && screen->refreshRate() >= 20 ? screen->refreshRate() : 60;
  return std::clamp(int(std::lround(1000 / hz)), 4, 50);
}

}  // namespace

double ScopePanel::HalfSpan(int rangeIndex) { return ChoiceAt(kInputRanges, rangeIndex).value; }

int ScopePanel::SampleRateHz(int index) { return int(ChoiceAt(kSampleRates, index).value); }

ScopePanel::ScopePanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PanelScope"));
  chart_ = new ScopeChart(this);
  chart_->SetCursors(&cursors_);
  // Pan with the left button and the wheel; a span dragged with the middle
  // button zooms (a right click sets marker T2).
  mouse_ = new ChartMouse(chart_, Qt::MiddleButton);
  connect(mouse_, &ChartMouse::moved, this, &ScopePanel::ChartMouseMove);
  connect(mouse_, &ChartMouse::clicked, this, &ScopePanel::ChartMouseDown);

  drawTimer_ = new QTimer(this);
  drawTimer_->setObjectName(QStringLiteral("TimerTCP"));
  drawTimer_->setSingleShot(true);
  connect(drawTimer_, &QTimer::timeout, this, &ScopePanel::TimerTCPTimer);

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(2);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  for (int ch = 0; ch < 2; ++ch) {
    offset_[ch] = new QScrollBar(Qt::Vertical, this);
    offset_[ch]->setObjectName(ch == 0 ? QStringLiteral("CH1_Offset") : QStringLiteral("CH2_Offset"));
    offset_[ch]->setRange(0, 100);
    // 0 at the top: raising the thumb lowers the axis, so the trace rises
    // with it.
    offset_[ch]->setValue(50);
    const QString caption = ch == 0 ? tr("CH1偏移") : tr("CH2偏移");
    offset_[ch]->setAccessibleName(caption);
    offset_[ch]->setToolTip(caption);
  }
  row->addWidget(offset_[0]);
  row->addWidget(BuildChartColumn(), 1);
  decode_ = new DecodePanel(chart_, 2, this);
  underChart_->addWidget(decode_);
  // A capture held back for the decoders is drawn once they are done.
  connect(decode_, &DecodePanel::decoded, this, [this] {
    if (pending_) drawTimer_->start(0);
  });
  row->addWidget(offset_[1]);
  controls_ = new ScopeControls(toolBar_, this);
  row->addWidget(controls_);
  page->addLayout(row, 1);
  ConnectControls();
  connect(offset_[0], &QScrollBar::valueChanged, this, &ScopePanel::CH1_OffsetChange);
  connect(offset_[1], &QScrollBar::valueChanged, this, &ScopePanel::CH2_OffsetChange);
}

// The controls' handlers; the readouts and trigger marks as they start.
void ScopePanel::ConnectControls() {
  connect(controls_, &ScopeControls::startClicked, this, &ScopePanel::ButtonStartDSOClick);
  connect(controls_, &ScopeControls::stopClicked, this, &ScopePanel::ButtonStopDSOClick);
  connect(controls_, &ScopeControls::calibrationClicked, this, &ScopePanel::calibrationRequested);
  connect(controls_, &ScopeControls::rangeClicked, this, [this](int ch) {
    if (ch == 0)
      Radio_CH1GainClick();
    else
      Radio_CH2GainClick();
  });
  // Couplings are queued like every setting.
  connect(controls_, &ScopeControls::couplingClicked, this, &ScopePanel::Post);
  connect(controls_, &ScopeControls::tallerClicked, this, &ScopePanel::Button30Click);
  connect(controls_, &ScopeControls::shorterClicked, this, &ScopePanel::Button31Click);
  connect(controls_, &ScopeControls::originalClicked, this, &ScopePanel::Button6Click);
  connect(controls_, &ScopeControls::fitHeightClicked, this, &ScopePanel::Button5Click);
  connect(controls_, &ScopeControls::cursorPicked, this, &ScopePanel::PickCursor);
  for (int ch = 0; ch < 2; ++ch)
    connect(controls_->enable(ch), &QCheckBox::toggled, this, [this, ch](bool on) {
      chart_->wave(ch)->setVisible(on);
      chart_->replot(QCustomPlot::rpQueuedReplot);
    });
  connect(controls_->rate(), &QComboBox::activated, this, &ScopePanel::ComboBoxFreqSelect);
  connect(controls_->depth(), &QComboBox::currentIndexChanged, this, &ScopePanel::ComboBoxSampleSizeChange);
  for (QComboBox* box : {controls_->trigChan(), controls_->trigMode(), controls_->trigEdge()})
    connect(box, &QComboBox::currentIndexChanged, this, &ScopePanel::CaptureStart);
  for (QComboBox* box : {controls_->trigChan(), controls_->depth()})
    connect(box, &QComboBox::currentIndexChanged, this, &ScopePanel::ShowTrigger);
  for (QScrollBar* bar : {controls_->trigLevel(), controls_->trigPos()})
    connect(bar, &QScrollBar::valueChanged, this, [this] {
      ShowTrigger();
      CaptureStart();
    });
  connect(controls_->autoRead(), &QCheckBox::toggled, this, [this](bool on) {
    if (tcp_) tcp_->SetAutoReadWave(on);
  });
  connect(controls_->autoRead(), &QCheckBox::toggled, this, &ScopePanel::FollowAutoRead);
  ShowReadouts();
  ShowTrigger();
}

// In order: range, rate and depth are separate settings, none may replace
// another, and the capture start follows them.
void ScopePanel::Post(uint16_t reg, uint16_t value) {
  if (tcp_) tcp_->Submit(Request::Write(reg, value), Lane::InOrder);
}

std::array<bool, 2> ScopePanel::ChannelsOn() const {
  return {controls_->enable(0)->isChecked(), controls_->enable(1)->isChecked()};
}

QCPAxis* ScopePanel::AxisOf(int channel) const { return chart_->axisOf(channel); }

QCustomPlot* ScopePanel::chart() const { return chart_; }

void ScopePanel::SetLink(InstrumentLink* link) {
  if (tcp_) disconnect(tcp_, nullptr, this, nullptr);
  tcp_ = link;
  if (!tcp_) return;
  Subscribe<CapturePtr>(tcp_, this, [this](const CapturePtr& c) { OfferCapture(c); });
  // A depth loaded from the settings before there was a link: the link must
  // read that many pages of each capture.
  tcp_->SetDepthIndex(controls_->depth()->currentIndex());
}

void ScopePanel::ResetView() {
  for (auto& z : zoom_) z.Reset();
  for (int ch = 0; ch < 2; ++ch) controls_->range(ch)->button(0)->setChecked(true);
}

namespace {
// The set-up a user makes and expects back; the automatic capture is left
// out, so that a start sends no capture requests of its own.
const QStringList kScopeControls = {
    QStringLiteral("ComboBoxFreq"),     QStringLiteral("ComboBoxSampleSize"), QStringLiteral("ComboBoxTrigChan"),
    QStringLiteral("ComboBoxTrigMode"), QStringLiteral("ComboBoxTrigEdge"),   QStringLiteral("ScrollBarTrigLevel"),
    QStringLiteral("ScrollBarTrigPos"), QStringLiteral("Radio_CH1Gain"),      QStringLiteral("Radio_CH2Gain"),
    QStringLiteral("CH1_Offset"),       QStringLiteral("CH2_Offset"),         QStringLiteral("CheckBoxEnCH1"),
    QStringLiteral("CheckBoxEnCH2")};
}  // namespace

void ScopePanel::LoadSettings(const AppSettings& s) { LoadControls(this, kScopeControls, s.scopeControls); }

void ScopePanel::SaveSettings(AppSettings& s) const { SaveControls(this, kScopeControls, s.scopeControls); }

void ScopePanel::FillDemo() {
  std::vector<float> y1(1024), y2(1024);
  for (int i = 0; i < 1024; ++i) {
    y1[size_t(i)] = float(5 * std::sin(2 * std::numbers::pi * i / 256));
    y2[size_t(i)] = i % 100 > 49 ? 5 : -5;
  }
  chart_->SetTrace(0, y1, 1);
  chart_->SetTrace(1, y2, 1);
  chart_->xAxis->setRange(-100, 1200);
  chart_->replot(QCustomPlot::rpQueuedReplot);
}

void ScopePanel::RangeSet(int channel) {
  int index = controls_->range(channel)->checkedId();
  if (index < 0 || index > 7) {
    index = 0;
    controls_->range(channel)->button(0)->setChecked(true);
  }
  Post(uint16_t((channel == 0 ? CH1_GAIN : CH2_GAIN)), uint16_t(index));
  const double span = 2 * HalfSpan(index);
  const int k = offset_[channel]->value() - 50;
  if (channel == 0)
    SetLeftAxis(k * span / 100 - span / 2, k * span / 100 + span / 2);
  else
    AxisOf(channel)->setRange(k * span / 100 - span / 2, k * span / 100 + span / 2);
  autoScale_[size_t(channel)] = false;
  ShowTrigger();
  chart_->replot(QCustomPlot::rpQueuedReplot);
}

void ScopePanel::OffsetShift(int channel) {
  QCPAxis* axis = AxisOf(channel);
  const double span = axis->range().upper - axis->range().lower;
  const double centre = span * (offset_[channel]->value() - 50) / 100;
  if (channel == 0)
    SetLeftAxis(centre - span / 2, centre + span / 2);
  else
    axis->setRange(centre - span / 2, centre + span / 2);
  chart_->replot(QCustomPlot::rpQueuedReplot);
}

void ScopePanel::CaptureStart() {
  AcquisitionSetup a;
  a.mode = mode_;
  a.gain[0] = std::max(0, controls_->range(0)->checkedId());
  a.gain[1] = std::max(0, controls_->range(1)->checkedId());
  a.rateIndex = controls_->rate()->currentIndex();
  a.depthIndex = controls_->depth()->currentIndex();
  a.trigLevel = controls_->trigLevel()->value();
  a.trigPos = controls_->trigPos()->value();
  a.trigMode = controls_->trigMode()->currentIndex();
  a.trigChan = controls_->trigChan()->currentIndex();
  a.trigEdge = controls_->trigEdge()->currentIndex();
  a.ch1 = controls_->enable(0)->isChecked();
  a.ch2 = controls_->enable(1)->isChecked();
  if (tcp_) tcp_->Submit(AcquisitionRequest(a), Lane::InOrder);
  controls_->autoRead()->setChecked(true);
}

bool ScopePanel::SwitchAutoReadOff() {
  if (!controls_->autoRead()->isChecked()) return false;
  controls_->autoRead()->setChecked(false);
  return true;
}

void ScopePanel::ButtonStopDSOClick() {
  if (tcp_) tcp_->Submit(CaptureStopRequest(), Lane::InOrder);
  controls_->autoRead()->setChecked(false);
  ShowStopped();
}

int ScopePanel::trigModeIndex() const { return controls_->trigMode()->currentIndex(); }

void ScopePanel::ComboBoxFreqSelect() { Post(DSO_SAMPLE_RATE, uint16_t(controls_->rate()->currentIndex())); }

void ScopePanel::ComboBoxSampleSizeChange() {
  Post(DSO_SAMPLE_SIZE, uint16_t(controls_->depth()->currentIndex()));
  if (tcp_) tcp_->SetDepthIndex(controls_->depth()->currentIndex());
}

void ScopePanel::ApplyMode(int mode, int currGain) {
  mode_ = mode;
  if (mode == 1) {
    for (int ch = 0; ch < 2; ++ch) controls_->rangeBox(ch)->setEnabled(false);
    SetLeftAxis(-10, currGain == 0 ? 150 : 1500);
    chart_->yAxis->setLabel(QStringLiteral("(mA)"));
    chart_->yAxis2->setRange(-2, 36);
    chart_->replot(QCustomPlot::rpQueuedReplot);
    CaptureStart();
    return;
  }
  for (int ch = 0; ch < 2; ++ch) controls_->rangeBox(ch)->setEnabled(true);
  chart_->yAxis->setLabel(QStringLiteral("(V)"));
  RangeSet(0);
  RangeSet(1);
  CaptureStart();
}

void ScopePanel::ApplyCurrentRange(int currGain) {
  if (mode_ != 1) return;
  SetLeftAxis(-10, currGain == 0 ? 150 : 1500);
  chart_->replot(QCustomPlot::rpQueuedReplot);
}

void ScopePanel::OfferCapture(std::shared_ptr<const Capture> capture) {
  pending_ = std::move(capture);
  // The page holds the capture now, so the link may start the next one while
  // this one waits for its frame; a single capture is taken as it is drawn,
  // which stops the run before another can start.
  pendingTaken_ = !(run_.single() && run_.state() != RunState::Stopped);
  if (pendingTaken_ && tcp_) tcp_->CaptureTaken();
  if (drawTimer_->isActive()) return;  // merged into the draw already due
  const int interval = FrameIntervalMs(screen());
  const qint64 since = lastDraw_.isValid() ? lastDraw_.elapsed() : interval;
  drawTimer_->start(int(std::max<qint64>(0, interval - since)));
}

bool ScopePanel::TimerTCPTimer() {
  if (!pending_) return false;
  // While the decoders work on the capture shown, a newer one waits (the
  // newest wins), so the rows under the chart are always its trace's, and a
  // capture rate above the decoders' still shows them; a decode that takes
  // longer than kDecodeWaitMs holds nothing.
  if (decode_->busy() && lastDraw_.isValid() && lastDraw_.elapsed() < kDecodeWaitMs) {
    drawTimer_->start(int(kDecodeWaitMs - lastDraw_.elapsed()));
    return false;
  }
  const auto capture = std::move(pending_);
  pending_.reset();
  const bool taken = std::exchange(pendingTaken_, false);
  const double dt = 1e6 / SampleRateHz(controls_->rate()->currentIndex());
  ShownCapture shown{capture, double(SampleRateHz(controls_->rate()->currentIndex())), {}, mode_};
  for (int ch = 0; ch < 2; ++ch)
    if (controls_->enable(ch)->isChecked())
      shown.points[size_t(ch)] = Refresh(ch, ch == 0 ? capture->ch1 : capture->ch2, capture->depth, dt);
  const bool first = !shown_.capture;
  shown_ = std::move(shown);
  AfterDraw();
  chart_->ReplotInSight();
  decode_->ShowCapture(capture, ChannelsOn()[0], ChannelsOn()[1], shown_.rateHz, 0, dt);
  lastDraw_.start();
  if (!taken && tcp_) tcp_->CaptureTaken();
  MarkSource({});
  if (first) emit captureShown(true);
  emit captureDrawn(shown_);
  return true;
}

// One channel of the capture: the samples it holds, up to the chart's
// 262 144 points. Returns the points drawn.
size_t ScopePanel::Refresh(int channel, const std::vector<float>& samples, uint32_t depth, double dtUs) {
  const size_t n = std::min({size_t(depth), samples.size(), kChannelSamples});
  if (n == 0) return 0;
  chart_->SetTrace(channel, std::span<const float>(samples).first(n), dtUs);
  const auto [lo, hi] = std::minmax_element(samples.begin(), samples.begin() + qsizetype(n));
  controls_->stat(channel, 0)->setText(QString::asprintf("%0.3f", double(*lo)));
  controls_->stat(channel, 1)->setText(QString::asprintf("%0.3f", double(*hi)));
  controls_->stat(channel, 2)->setText(QString::asprintf("%0.3f", double(*hi - *lo)));
  return n;
}

// The left axis set by a control: automatic scaling ends.
void ScopePanel::SetLeftAxis(double lower, double upper) {
  autoScale_[0] = false;
  chart_->yAxis->setRange(lower, upper);
}

// The zoom buttons act on the channel chosen beside them (keys 1 and 2).
void ScopePanel::ApplyZoom() {
  const int ch = toolBar_->channel();
  AxisOf(ch)->setRange(zoom_[size_t(ch)].minimum(), zoom_[size_t(ch)].maximum());
  autoScale_[size_t(ch)] = false;
  chart_->replot(QCustomPlot::rpQueuedReplot);
}

void ScopePanel::Button30Click() {
  zoom_[size_t(toolBar_->channel())].Taller();
  ApplyZoom();
}

void ScopePanel::Button31Click() {
  zoom_[size_t(toolBar_->channel())].Shorter();
  ApplyZoom();
}

void ScopePanel::Button6Click() {
  zoom_[size_t(toolBar_->channel())].Reset();
  ApplyZoom();
}

void ScopePanel::Button5Click() {
  const int ch = toolBar_->channel();
  autoScale_[size_t(ch)] = true;
  chart_->FitChannel(ch);
  chart_->replot(QCustomPlot::rpQueuedReplot);
}

// The time under the mouse on the chart it is over; CH1 and CH2 on Chart1's
// axes at the same height of the plot area, so Chart2 reads alike.
ScopePoint ScopePanel::PointAt(QCustomPlot* chart, QPointF pixel) const {
  const QRect from = chart->axisRect()->rect(), to = chart_->axisRect()->rect();
  const double ratio = from.height() > 0 ? (pixel.y() - from.top()) / from.height() : 0;
  const double y = to.top() + ratio * to.height();
  return {chart->xAxis->pixelToCoord(pixel.x()), chart_->yAxis->pixelToCoord(y), chart_->yAxis2->pixelToCoord(y)};
}

void ScopePanel::ChartMouseMove(QCustomPlot* chart, QPointF pixel) {
  const ScopePoint p = PointAt(chart, pixel);
  lastPoint_ = p;
  controls_->now(0)->setText(ScopeCursors::NowText(TraceAt(0, p.x)));
  controls_->now(1)->setText(ScopeCursors::NowText(TraceAt(1, p.x)));
  if (cursors_.Move(p)) chart_->replot(QCustomPlot::rpQueuedReplot);
}

void ScopePanel::ChartMouseDown(QCustomPlot* chart, Qt::MouseButton button, QPointF pixel) {
  const ScopePoint p = PointAt(chart, pixel);
  const MarkerButton b = button == Qt::LeftButton    ? MarkerButton::Left
                         : button == Qt::RightButton ? MarkerButton::Right
                                                     : MarkerButton::Other;
  cursors_.Press(b, p.x);
  ShowReadouts();
  chart_->replot(QCustomPlot::rpQueuedReplot);
}

void ScopePanel::ShowReadouts() {
  const MarkerReadouts r = cursors_.Readouts(mode_, [this](int ch, double t) { return TraceAt(ch, t); });
  controls_->t1Now()->setText(r.t1Now);
  controls_->t2Now()->setText(r.t2Now);
  controls_->markerDiff(0)->setText(r.ch1Diff);
  controls_->markerDiff(1)->setText(r.ch2Diff);
  controls_->t2t1Diff()->setText(r.t2t1Diff);
  controls_->t2t1Freq()->setText(r.t2t1Freq);
}

// A picked cursor stands where the mouse last was over a chart, or in the
// middle of the view before that.
void ScopePanel::PickCursor(Cursor c) {
  const QCPRange t = chart_->xAxis->range();
  const ScopePoint at =
      lastPoint_.value_or(ScopePoint{t.center(), chart_->yAxis->range().center(), chart_->yAxis2->range().center()});
  cursors_.Pick(c, at);
  chart_->replot(QCustomPlot::rpQueuedReplot);
}

// The next export starts where the last one went, so only a saved one counts.
bool ScopePanel::ExportCsv(const QString& path) {
  const bool saved = ScopeExport::Csv(this, shown_, ChannelsOn(), path);
  if (saved) lastExport_ = path;
  return saved;
}

bool ScopePanel::ExportPng(const QString& path, QSize size) {
  const bool saved = ScopeExport::Png(this, chart_, path, size);
  if (saved) lastExport_ = path;
  return saved;
}

bool ScopePanel::ExportSvg(const QString& path) {
  const bool saved = ScopeExport::Svg(this, chart_, path);
  if (saved) lastExport_ = path;
  return saved;
}

void ScopePanel::ExportCsvClick() {
  if (!hasCapture()) return;
  const QString path =
      AskSaveName(this, tr("导出波形CSV"), ScopeExport::SuggestedPath(lastExport_, QStringLiteral("csv")),
                  tr("CSV文件 (*.csv)"), QStringLiteral("csv"));
  if (!path.isEmpty()) ExportCsv(path);
}

// The picture's size: the chart's on screen or a common larger one, laid out
// again at that size.
std::optional<QSize> ScopePanel::AskPngSize() {
  const QString onScreen = tr("屏幕大小 (%1×%2)").arg(chart_->width()).arg(chart_->height());
  const QStringList sizes = {onScreen, QStringLiteral("1280×720"), QStringLiteral("1920×1080"),
                             QStringLiteral("2560×1440"), QStringLiteral("3840×2160")};
  const auto chosen = AskChoice(this, tr("导出波形图片PNG"), tr("图片尺寸："), sizes, 2);
  if (!chosen || *chosen < 0) return std::nullopt;
  if (*chosen == 0) return QSize();
  const QStringList wh = sizes[*chosen].split(QChar(0xD7));
  return QSize(wh[0].toInt(), wh[1].toInt());
}

}  // namespace korvato
