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
#include "scope_keys.h"
#include "scope_tool_bar.h"
#include "scope_views.h"
#include "link/instrument_blocks.h"
#include "link/limits.h"
#include "link/registers.h"
#include "save_dialog.h"
#include "value_name.h"

namespace korvato {
namespace {

constexpr std::array<double, 8> kHalfSpan = {14.0, 6.4, 3.2, 1.6, 0.8, 0.4, 0.2, 0.1};
constexpr std::array<int, 15> kRateHz = {100,   200,    500,    1000,   2000,    5000,    10000,  20000,
                                         50000, 100000, 200000, 500000, 1000000, 2000000, 5000000};

// Draws are merged to at most one a frame of the screen; a screen that
// tells no rate (a virtual one) is taken as 60 Hz.
int FrameIntervalMs(const QScreen* screen) {
  const double hz = screen && screen->refreshRate() >= 20 ? screen->refreshRate() : 60;
  return std::clamp(int(std::lround(1000 / hz)), 4, 50);
}

constexpr const char* kCursorLabels[kCursorCount] = {"LabelT1", "LabelT2", "LabelY1", "LabelY2"};
const QColor kCursorColours[kCursorCount] = {QColor(80, 230, 80), QColor(240, 90, 200), QColor(80, 230, 80),
                                             QColor(240, 90, 200)};

}  // namespace

double ScopePanel::HalfSpan(int rangeIndex) {
  return kHalfSpan[size_t(std::clamp(rangeIndex, 0, int(kHalfSpan.size()) - 1))];
}

int ScopePanel::SampleRateHz(int index) { return kRateHz[size_t(std::clamp(index, 0, int(kRateHz.size()) - 1))]; }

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
  row->addWidget(offset_[1]);
  row->addWidget(BuildControls());
  page->addLayout(row, 1);
  connect(offset_[0], &QScrollBar::valueChanged, this, &ScopePanel::CH1_OffsetChange);
  connect(offset_[1], &QScrollBar::valueChanged, this, &ScopePanel::CH2_OffsetChange);
}

QComboBox* ScopePanel::AddCombo(QWidget* parent, const char* name, const QStringList& items, int selected) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->addItems(items);
  box->setCurrentIndex(selected);
  return box;
}

QGroupBox* ScopePanel::BuildRangeGroup(int channel) {
  auto* box = new QGroupBox(channel == 0 ? tr("CH1量程") : tr("CH2量程"), this);
  box->setObjectName(channel == 0 ? QStringLiteral("Radio_CH1Gain") : QStringLiteral("Radio_CH2Gain"));
  auto* grid = new QGridLayout(box);
  grid->setSpacing(0);
  range_[channel] = new QButtonGroup(box);
  const QStringList items = {QStringLiteral("±13.8V"), QStringLiteral("±6.4V"),  QStringLiteral("±3.2V"),
                             QStringLiteral("±1.6V"),  QStringLiteral("±800mV"), QStringLiteral("±400mV"),
                             QStringLiteral("±200mV"), QStringLiteral("±100mV")};
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], box);
    range_[channel]->addButton(b, i);
    grid->addWidget(b, i / 4, i % 4);
  }
  range_[channel]->button(0)->setChecked(true);
  connect(range_[channel], &QButtonGroup::idClicked, this,
          channel == 0 ? &ScopePanel::Radio_CH1GainClick : &ScopePanel::Radio_CH2GainClick);
  rangeBox_[channel] = box;
  return box;
}

QWidget* ScopePanel::BuildControls() {
  // Two narrow columns beside the chart: capture set-up on the left, ranges,
  // coupling and the statistics on the right.
  auto* side = new QWidget(this);
  auto* columns = new QHBoxLayout(side);
  columns->setContentsMargins(2, 0, 2, 0);
  columns->setSpacing(4);
  auto* v = new QVBoxLayout;
  auto* v2 = new QVBoxLayout;
  v->setSpacing(3);
  v2->setSpacing(3);
  columns->addLayout(v);
  columns->addLayout(v2);
  auto* form = new QFormLayout;
  form->setVerticalSpacing(2);
  freq_ = AddCombo(
      side, "ComboBoxFreq",
      {"100", "200", "500", "1K", "2K", "5K", "10K", "20K", "50K", "100K", "200K", "500K", "1M", "2M", "5M"}, 12);
  depth_ = AddCombo(side, "ComboBoxSampleSize", {"1K", "2K", "4K", "8K", "16K"}, 0);
  trigChan_ = AddCombo(side, "ComboBoxTrigChan", {"CH1", "CH2"}, 0);
  trigMode_ = AddCombo(side, "ComboBoxTrigMode", {tr("自动触发"), tr("普通触发"), tr("单次触发")}, 0);
  trigEdge_ = AddCombo(side, "ComboBoxTrigEdge", {tr("下降沿"), tr("上升沿")}, 0);
  // Boxes and bars have no text of their own: they carry their caption's,
  // for screen readers and GUI test tools.
  auto captioned = [&](const QString& caption, QWidget* field, QLayout* row) {
    auto* label = new QLabel(caption, side);
    label->setBuddy(field);
    field->setAccessibleName(caption);
    if (row)
      form->addRow(label, row);
    else
      form->addRow(label, field);
  };
  captioned(tr("采样频率(Hz）："), freq_, nullptr);
  captioned(tr("采样深度："), depth_, nullptr);
  captioned(tr("触发通道："), trigChan_, nullptr);
  captioned(tr("触发模式："), trigMode_, nullptr);
  captioned(tr("触发边沿："), trigEdge_, nullptr);
  auto addBar = [&](const char* name, const char* labelName, int max, int value, const QString& caption,
                    QScrollBar*& bar, QLabel*& label) {
    bar = new QScrollBar(Qt::Horizontal, side);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(0, max);
    bar->setValue(value);
    label = new QLabel(QString::number(value), side);
    label->setObjectName(QString::fromLatin1(labelName));
    auto* h = new QHBoxLayout;
    h->addWidget(bar, 1);
    h->addWidget(label);
    captioned(caption, bar, h);
  };
  addBar("ScrollBarTrigLevel", "LabelTrigLevel", 65535, 32767, tr("触发电压："), trigLevel_, trigLevelLabel_);
  addBar("ScrollBarTrigPos", "LabelTrigPos", 100, 50, tr("触发位置："), trigPos_, trigPosLabel_);
  v->addLayout(form);

  v2->addWidget(BuildRangeGroup(0));
  v2->addWidget(BuildRangeGroup(1));

  // Coupling buttons after their channel's caption: AC 0, DC 1, queued.
  auto* coupling = new QHBoxLayout;
  coupling->setSpacing(2);
  const struct {
    const char* name;
    const char* text;
    uint16_t reg;
    uint16_t value;
  } couplings[] = {{"Button22", "AC", CH1_COUPLING, 0},
                   {"Button23", "DC", CH1_COUPLING, 1},
                   {"Button29", "AC", CH2_COUPLING, 0},
                   {"Button24", "DC", CH2_COUPLING, 1}};
  for (int i = 0; i < 4; ++i) {
    const QString channel = i < 2 ? QStringLiteral("CH1") : QStringLiteral("CH2");
    if (i % 2 == 0) {
      if (i) coupling->addSpacing(8);
      coupling->addWidget(new QLabel(channel, side));
    }
    auto* b = new QPushButton(QString::fromLatin1(couplings[i].text), side);
    b->setObjectName(QString::fromLatin1(couplings[i].name));
    b->setAccessibleName(channel + QLatin1Char(' ') + b->text());
    b->setMinimumWidth(36);  // the style's 80 would widen the column
    const uint16_t reg = couplings[i].reg, value = couplings[i].value;
    connect(b, &QPushButton::clicked, this, [this, reg, value] { Post(reg, value); });
    coupling->addWidget(b, 1);
  }
  v2->addLayout(coupling);

  auto* en = new QHBoxLayout;
  for (int ch = 0; ch < 2; ++ch) {
    enable_[ch] = new QCheckBox(ch == 0 ? QStringLiteral("CH1") : QStringLiteral("CH2"), side);
    enable_[ch]->setObjectName(ch == 0 ? QStringLiteral("CheckBoxEnCH1") : QStringLiteral("CheckBoxEnCH2"));
    enable_[ch]->setChecked(true);
    en->addWidget(enable_[ch]);
  }
  enable_[0]->setEnabled(false);
  for (int ch = 0; ch < 2; ++ch)
    connect(enable_[ch], &QCheckBox::toggled, this, [this, ch](bool on) {
      chart_->wave(ch)->setVisible(on);
      chart_->replot(QCustomPlot::rpQueuedReplot);
    });
  autoRead_ = new QCheckBox(tr("自动刷新波形"), side);
  autoRead_->setObjectName(QStringLiteral("CheckBoxAutoReadWave"));
  en->addWidget(autoRead_);
  v->addLayout(en);

  auto* buttons = new QHBoxLayout;
  auto* start = new QPushButton(tr("启动采集"), side);
  start->setObjectName(QStringLiteral("ButtonStartDSO"));
  auto* stop = new QPushButton(tr("停止采集"), side);
  stop->setObjectName(QStringLiteral("ButtonStopDSO"));
  auto* calib = new QPushButton(tr("模拟量校准"), side);
  calib->setObjectName(QStringLiteral("Button20"));
  buttons->addWidget(start);
  buttons->addWidget(stop);
  buttons->addWidget(calib);
  v->addLayout(buttons);
  v->addWidget(toolBar_);
  v->addWidget(BuildZoomButtons(side));

  // Each channel's row: the capture's statistics, then the value under the
  // mouse and the difference of the two markers.
  auto* stats = new QGridLayout;
  stats->setHorizontalSpacing(6);
  const QString captions[] = {tr("最小值"), tr("最大值"), tr("差    值"), tr("当前值"), tr("T1-T2")};
  const char* names[] = {"LabelMin", "LabelMax", "LabelDiff"};
  for (int k = 0; k < 5; ++k) stats->addWidget(new QLabel(captions[k], side), 0, k + 1);
  std::array<std::array<QLabel*, 2>, 2> cursorValues{};
  for (int ch = 0; ch < 2; ++ch) {
    const QString channel = ch == 0 ? QStringLiteral("CH1") : QStringLiteral("CH2");
    stats->addWidget(new QLabel(channel, side), ch + 1, 0);
    for (int k = 0; k < 5; ++k) {
      auto* label = new QLabel(QStringLiteral("0.000"), side);
      NameByValue(label, channel + QLatin1Char(' ') + captions[k]);
      stats->addWidget(label, ch + 1, k + 1);
      if (k < 3) {
        stats_[ch][k] = label;
        label->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(names[k])).arg(ch + 1));
      } else {
        cursorValues[ch][k - 3] = label;
      }
    }
  }
  ch1Now_ = cursorValues[0][0];
  ch2Now_ = cursorValues[1][0];
  ch1Diff_ = cursorValues[0][1];
  ch2Diff_ = cursorValues[1][1];
  ch1Now_->setObjectName(QStringLiteral("LabelCH1Now"));
  ch2Now_->setObjectName(QStringLiteral("LabelCH2Now"));
  ch1Diff_->setObjectName(QStringLiteral("LabelCh1Diff"));
  ch2Diff_->setObjectName(QStringLiteral("LabelCh2Diff"));
  v2->addLayout(stats);
  v2->addWidget(BuildMarkerReadouts(side));
  v2->addStretch(1);
  v->addStretch(1);
  ShowReadouts();
  trigLevelLabel_->setMinimumWidth(trigLevelLabel_->fontMetrics().horizontalAdvance(QStringLiteral("-13.800 V")));
  ShowTrigger();

  connect(start, &QPushButton::clicked, this, &ScopePanel::ButtonStartDSOClick);
  connect(stop, &QPushButton::clicked, this, &ScopePanel::ButtonStopDSOClick);
  connect(calib, &QPushButton::clicked, this, &ScopePanel::calibrationRequested);
  connect(freq_, &QComboBox::activated, this, &ScopePanel::ComboBoxFreqSelect);
  connect(depth_, &QComboBox::currentIndexChanged, this, &ScopePanel::ComboBoxSampleSizeChange);
  for (QComboBox* box : {trigChan_, trigMode_, trigEdge_})
    connect(box, &QComboBox::currentIndexChanged, this, &ScopePanel::CaptureStart);
  for (QComboBox* box : {trigChan_, depth_}) connect(box, &QComboBox::currentIndexChanged, this, &ScopePanel::ShowTrigger);
  connect(trigLevel_, &QScrollBar::valueChanged, this, [this] {
    ShowTrigger();
    CaptureStart();
  });
  connect(trigPos_, &QScrollBar::valueChanged, this, [this](int v) {
    trigPosLabel_->setText(QString::number(v));
    ShowTrigger();
    CaptureStart();
  });
  connect(autoRead_, &QCheckBox::toggled, this, [this](bool on) {
    if (tcp_) tcp_->SetAutoReadWave(on);
  });
  connect(autoRead_, &QCheckBox::toggled, this, &ScopePanel::FollowAutoRead);
  return side;
}

QWidget* ScopePanel::BuildZoomButtons(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  const struct {
    const char* name;
    QString text;
    void (ScopePanel::*click)();
  } buttons[] = {{"Button30", tr("高度+"), &ScopePanel::Button30Click},
                 {"Button31", tr("高度-"), &ScopePanel::Button31Click},
                 {"Button6", tr("原始大小"), &ScopePanel::Button6Click},
                 {"Button5", tr("高度自适应"), &ScopePanel::Button5Click}};
  for (const auto& b : buttons) {
    auto* button = new QPushButton(b.text, box);
    button->setObjectName(QString::fromLatin1(b.name));
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(b.text) + 12);
    connect(button, &QPushButton::clicked, this, b.click);
    row->addWidget(button, 1);
  }
  return box;
}

// The cursor captions (a click picks the cursor up) with the two markers'
// times, their distance and its frequency.
QWidget* ScopePanel::BuildMarkerReadouts(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(2);
  const auto value = [&](const char* name, const QString& caption, const QString& widest) {
    auto* label = new QLabel(box);
    label->setObjectName(QString::fromLatin1(name));
    NameByValue(label, caption);
    // As wide as its widest text, so that the column never moves.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest));
    return label;
  };
  const char* captions[kCursorCount] = {"T1", "T2", "Y1", "Y2"};
  for (int i = 0; i < kCursorCount; ++i) {
    auto* label = new QLabel(QString::fromLatin1(captions[i]), box);
    label->setObjectName(QString::fromLatin1(kCursorLabels[i]));
    label->setCursor(Qt::PointingHandCursor);
    label->setToolTip(tr("点击后光标跟随鼠标"));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, kCursorColours[i].darker(140));
    label->setPalette(p);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->installEventFilter(this);
    cursorCaption_[i] = label;
  }
  t1Now_ = value("LabelT1Now", QStringLiteral("T1"), QStringLiteral("-00000.000"));
  t2Now_ = value("LabelT2Now", QStringLiteral("T2"), QStringLiteral("-00000.000"));
  cursorCaption_[0]->setBuddy(t1Now_);
  cursorCaption_[1]->setBuddy(t2Now_);
  const QString diffCaption = tr("时间差："), freqCaption = tr("频率：");
  t2t1Diff_ = value("LabelT2T1Diff", diffCaption, QStringLiteral("00000.000us"));
  t2t1Freq_ = value("LabelT2T1Freq", freqCaption, QStringLiteral("0000000.000Hz"));
  auto* diffLabel = new QLabel(diffCaption, box);
  auto* freqLabel = new QLabel(freqCaption, box);
  diffLabel->setBuddy(t2t1Diff_);
  freqLabel->setBuddy(t2t1Freq_);
  grid->addWidget(cursorCaption_[0], 0, 0);
  grid->addWidget(t1Now_, 0, 1);
  grid->addWidget(diffLabel, 0, 2);
  grid->addWidget(t2t1Diff_, 0, 3);
  grid->addWidget(cursorCaption_[1], 1, 0);
  grid->addWidget(t2Now_, 1, 1);
  grid->addWidget(freqLabel, 1, 2);
  grid->addWidget(t2t1Freq_, 1, 3);
  // "Y1" and "Y2" are not shown, as in the design.
  grid->addWidget(cursorCaption_[2], 0, 4);
  grid->addWidget(cursorCaption_[3], 1, 4);
  cursorCaption_[2]->setVisible(false);
  cursorCaption_[3]->setVisible(false);
  grid->addWidget(toolBar_->clearCursorsButton(), 0, 5, 2, 1);
  grid->setColumnStretch(3, 1);
  return box;
}

// In order: range, rate and depth are separate settings, none may replace
// another, and the capture start follows them.
void ScopePanel::Post(uint16_t reg, uint16_t value) {
  if (tcp_) tcp_->Submit(Request::Write(reg, value), Lane::InOrder);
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
  tcp_->SetDepthIndex(depth_->currentIndex());
}

void ScopePanel::ResetView() {
  for (auto& z : zoom_) z.Reset();
  for (int ch = 0; ch < 2; ++ch) range_[ch]->button(0)->setChecked(true);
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
  int index = range_[channel]->checkedId();
  if (index < 0 || index > 7) {
    index = 0;
    range_[channel]->button(0)->setChecked(true);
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
  a.gain[0] = std::max(0, range_[0]->checkedId());
  a.gain[1] = std::max(0, range_[1]->checkedId());
  a.rateIndex = freq_->currentIndex();
  a.depthIndex = depth_->currentIndex();
  a.trigLevel = trigLevel_->value();
  a.trigPos = trigPos_->value();
  a.trigMode = trigMode_->currentIndex();
  a.trigChan = trigChan_->currentIndex();
  a.trigEdge = trigEdge_->currentIndex();
  a.ch1 = enable_[0]->isChecked();
  a.ch2 = enable_[1]->isChecked();
  if (tcp_) tcp_->Submit(AcquisitionRequest(a), Lane::InOrder);
  autoRead_->setChecked(true);
}

bool ScopePanel::SwitchAutoReadOff() {
  if (!autoRead_->isChecked()) return false;
  autoRead_->setChecked(false);
  return true;
}

void ScopePanel::ButtonStopDSOClick() {
  if (tcp_) tcp_->Submit(CaptureStopRequest(), Lane::InOrder);
  autoRead_->setChecked(false);
  ShowStopped();
}

int ScopePanel::trigModeIndex() const { return trigMode_->currentIndex(); }

void ScopePanel::ComboBoxFreqSelect() { Post(DSO_SAMPLE_RATE, uint16_t(freq_->currentIndex())); }

void ScopePanel::ComboBoxSampleSizeChange() {
  Post(DSO_SAMPLE_SIZE, uint16_t(depth_->currentIndex()));
  if (tcp_) tcp_->SetDepthIndex(depth_->currentIndex());
}

void ScopePanel::ApplyMode(int mode, int currGain) {
  mode_ = mode;
  if (mode == 1) {
    for (auto* box : rangeBox_) box->setEnabled(false);
    SetLeftAxis(-10, currGain == 0 ? 150 : 1500);
    chart_->yAxis->setLabel(QStringLiteral("(mA)"));
    chart_->yAxis2->setRange(-2, 36);
    chart_->replot(QCustomPlot::rpQueuedReplot);
    CaptureStart();
    return;
  }
  for (auto* box : rangeBox_) box->setEnabled(true);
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
  const auto capture = std::move(pending_);
  pending_.reset();
  const bool taken = std::exchange(pendingTaken_, false);
  const double dt = 1e6 / SampleRateHz(freq_->currentIndex());
  ShownCapture shown{capture, double(SampleRateHz(freq_->currentIndex())), {}, mode_};
  for (int ch = 0; ch < 2; ++ch)
    if (enable_[ch]->isChecked())
      shown.points[size_t(ch)] = Refresh(ch, ch == 0 ? capture->ch1 : capture->ch2, capture->depth, dt);
  const bool first = !shown_.capture;
  shown_ = std::move(shown);
  AfterDraw();
  chart_->replot();
  decode_->ShowCapture(capture, enable_[0]->isChecked(), enable_[1]->isChecked(), shown_.rateHz, 0, dt);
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
  stats_[channel][0]->setText(QString::asprintf("%0.3f", double(*lo)));
  stats_[channel][1]->setText(QString::asprintf("%0.3f", double(*hi)));
  stats_[channel][2]->setText(QString::asprintf("%0.3f", double(*hi - *lo)));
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
  ch1Now_->setText(ScopeCursors::NowText(TraceAt(0, p.x)));
  ch2Now_->setText(ScopeCursors::NowText(TraceAt(1, p.x)));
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
  t1Now_->setText(r.t1Now);
  t2Now_->setText(r.t2Now);
  ch1Diff_->setText(r.ch1Diff);
  ch2Diff_->setText(r.ch2Diff);
  t2t1Diff_->setText(r.t2t1Diff);
  t2t1Freq_->setText(r.t2t1Freq);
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

bool ScopePanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    for (int i = 0; i < kCursorCount; ++i)
      if (watched == cursorCaption_[i]) {
        PickCursor(Cursor(i));
        return true;
      }
  return QWidget::eventFilter(watched, event);
}

// The next export starts where the last one went, so only a saved one counts.
bool ScopePanel::ExportCsv(const QString& path) {
  const bool saved = ScopeExport::Csv(this, shown_, {enable_[0]->isChecked(), enable_[1]->isChecked()}, path);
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
