#include "scope_panel.h"

#include <qcustomplot.h>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "comm/instrument_link.h"
#include "link/instrument_blocks.h"
#include "link/limits.h"
#include "link/registers.h"

namespace korvato {
namespace {

constexpr std::array<double, 8> kHalfSpan = {14.0, 6.4, 3.2, 1.6, 0.8, 0.4, 0.2, 0.1};
constexpr std::array<int, 15> kRateHz = {100,   200,    500,    1000,   2000,    5000,    10000,  20000,
                                         50000, 100000, 200000, 500000, 1000000, 2000000, 5000000};

// The design's colours, given as 0x00BBGGRR.
QColor FromBgr(unsigned bgr) { return QColor(bgr & 0xFF, bgr >> 8 & 0xFF, bgr >> 16 & 0xFF); }

void PaintAxis(QCPAxis* axis, const QColor& c) {
  axis->setBasePen(QPen(c));
  axis->setTickPen(QPen(c));
  axis->setSubTickPen(QPen(c));
  axis->setTickLabelColor(c);
  axis->setLabelColor(c);
  QPen grid(QColor(90, 90, 90), 0, Qt::DotLine);
  axis->grid()->setPen(grid);
}

}  // namespace

double ScopePanel::HalfSpan(int rangeIndex) {
  return kHalfSpan[size_t(std::clamp(rangeIndex, 0, int(kHalfSpan.size()) - 1))];
}

int ScopePanel::SampleRateHz(int index) { return kRateHz[size_t(std::clamp(index, 0, int(kRateHz.size()) - 1))]; }

ScopePanel::ScopePanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PanelScope"));
  chart_ = new QCustomPlot(this);
  chart_->setObjectName(QStringLiteral("Chart1"));
  chart_->setMinimumSize(320, 220);
  chart_->setBackground(FromBgr(3225410));
  chart_->axisRect()->setBackground(FromBgr(3225410));
  const QColor c1 = FromBgr(16312833), c2 = FromBgr(392446);
  chart_->yAxis2->setVisible(true);
  PaintAxis(chart_->xAxis, QColor(200, 200, 200));
  PaintAxis(chart_->yAxis, c1);
  PaintAxis(chart_->yAxis2, c2);
  chart_->yAxis->setLabel(QStringLiteral("(V)"));
  chart_->xAxis->setLabel(QStringLiteral("us"));
  wave_[0] = chart_->addGraph(chart_->xAxis, chart_->yAxis);
  wave_[0]->setName(QStringLiteral("WaveCH1"));
  wave_[0]->setPen(QPen(c1));
  wave_[1] = chart_->addGraph(chart_->xAxis, chart_->yAxis2);
  wave_[1]->setName(QStringLiteral("WaveCH2"));
  wave_[1]->setPen(QPen(c2));
  chart_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  chart_->axisRect()->setRangeDrag(Qt::Horizontal);
  chart_->axisRect()->setRangeZoom(Qt::Horizontal);
  chart_->xAxis->setRange(-100, 1200);
  chart_->yAxis->setRange(-10, 10);
  chart_->yAxis2->setRange(-10, 10);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  for (int ch = 0; ch < 2; ++ch) {
    offset_[ch] = new QScrollBar(Qt::Vertical, this);
    offset_[ch]->setObjectName(ch == 0 ? QStringLiteral("CH1_Offset") : QStringLiteral("CH2_Offset"));
    offset_[ch]->setRange(0, 100);
    // 0 at the top: raising the thumb lowers the axis, so the trace rises
    // with it.
    offset_[ch]->setValue(50);
  }
  row->addWidget(offset_[0]);
  row->addWidget(chart_, 1);
  row->addWidget(offset_[1]);
  row->addWidget(BuildControls());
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
  form->addRow(tr("采样频率(Hz）："), freq_);
  form->addRow(tr("采样深度："), depth_);
  form->addRow(tr("触发通道："), trigChan_);
  form->addRow(tr("触发模式："), trigMode_);
  form->addRow(tr("触发边沿："), trigEdge_);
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
    form->addRow(caption, h);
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
      wave_[ch]->setVisible(on);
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

  auto* stats = new QGridLayout;
  const QString captions[] = {tr("最小值"), tr("最大值"), tr("差    值")};
  const char* names[] = {"LabelMin", "LabelMax", "LabelDiff"};
  for (int k = 0; k < 3; ++k) stats->addWidget(new QLabel(captions[k], side), 0, k + 1);
  for (int ch = 0; ch < 2; ++ch) {
    stats->addWidget(new QLabel(ch == 0 ? QStringLiteral("CH1") : QStringLiteral("CH2"), side), ch + 1, 0);
    for (int k = 0; k < 3; ++k) {
      stats_[ch][k] = new QLabel(QStringLiteral("0.000"), side);
      stats_[ch][k]->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(names[k])).arg(ch + 1));
      stats->addWidget(stats_[ch][k], ch + 1, k + 1);
    }
  }
  v2->addLayout(stats);
  v2->addStretch(1);
  v->addStretch(1);

  connect(start, &QPushButton::clicked, this, &ScopePanel::ButtonStartDSOClick);
  connect(stop, &QPushButton::clicked, this, &ScopePanel::ButtonStopDSOClick);
  connect(calib, &QPushButton::clicked, this, &ScopePanel::calibrationRequested);
  connect(freq_, &QComboBox::activated, this, &ScopePanel::ComboBoxFreqSelect);
  connect(depth_, &QComboBox::currentIndexChanged, this, &ScopePanel::ComboBoxSampleSizeChange);
  for (QComboBox* box : {trigChan_, trigMode_, trigEdge_})
    connect(box, &QComboBox::currentIndexChanged, this, &ScopePanel::CaptureStart);
  connect(trigLevel_, &QScrollBar::valueChanged, this, [this](int v) {
    trigLevelLabel_->setText(QString::number(v));
    CaptureStart();
  });
  connect(trigPos_, &QScrollBar::valueChanged, this, [this](int v) {
    trigPosLabel_->setText(QString::number(v));
    CaptureStart();
  });
  connect(autoRead_, &QCheckBox::toggled, this, [this](bool on) {
    if (tcp_) tcp_->SetAutoReadWave(on);
  });
  return side;
}

void ScopePanel::Post(uint16_t reg, uint16_t value) {
  if (tcp_) tcp_->PostWrite(reg, value);
}

QCPAxis* ScopePanel::AxisOf(int channel) const { return channel == 0 ? chart_->yAxis : chart_->yAxis2; }

void ScopePanel::ResetView() {
  viewCentre_ = 0;
  viewHalf_ = 10;
  for (int ch = 0; ch < 2; ++ch) range_[ch]->button(0)->setChecked(true);
}

void ScopePanel::FillDemo() {
  QVector<double> x(1024), y1(1024), y2(1024);
  for (int i = 0; i < 1024; ++i) {
    x[i] = i;
    y1[i] = 5 * std::sin(2 * std::numbers::pi * i / 256);
    y2[i] = i % 100 > 49 ? 5 : -5;
  }
  wave_[0]->setData(x, y1, true);
  wave_[1]->setData(x, y2, true);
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
  AxisOf(channel)->setRange(k * span / 100 - span / 2, k * span / 100 + span / 2);
  chart_->replot(QCustomPlot::rpQueuedReplot);
}

void ScopePanel::OffsetShift(int channel) {
  QCPAxis* axis = AxisOf(channel);
  const double span = axis->range().upper - axis->range().lower;
  const double centre = span * (offset_[channel]->value() - 50) / 100;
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
  const auto v = AcquisitionBlock(a);
  if (tcp_) tcp_->SendNow([v](RequestSender& s) { s.SendWriteRegisters(kAcquisitionBlock.start, 16, v.data()); });
  autoRead_->setChecked(true);
}

void ScopePanel::ButtonStopDSOClick() {
  if (tcp_) tcp_->SendNow([](RequestSender& s) { s.SendWriteRegister(DSO_RUN, 0); });
  autoRead_->setChecked(false);
}

void ScopePanel::ComboBoxFreqSelect() { Post(DSO_SAMPLE_RATE, uint16_t(freq_->currentIndex())); }

void ScopePanel::ComboBoxSampleSizeChange() {
  Post(DSO_SAMPLE_SIZE, uint16_t(depth_->currentIndex()));
  if (tcp_) tcp_->SetDepthIndex(depth_->currentIndex());
}

void ScopePanel::ApplyMode(int mode, int currGain) {
  mode_ = mode;
  if (mode == 1) {
    for (auto* box : rangeBox_) box->setEnabled(false);
    chart_->yAxis->setRange(-10, currGain == 0 ? 150 : 1500);
    chart_->yAxis->setLabel(QStringLiteral("(mA)"));
    chart_->yAxis2->setRange(-2, 36);
    chart_->replot(QCustomPlot::rpQueuedReplot);
    CaptureStart();
    return;
  }
  for (auto* box : rangeBox_) box->setEnabled(true);
  chart_->yAxis->setLabel(QStringLiteral("(V)"));
  RangeSet(0);
  // The instrument takes the two range writes 10 ms apart; the capture start
  // follows the second.
  QTimer::singleShot(10, this, [this] {
    RangeSet(1);
    CaptureStart();
  });
}

void ScopePanel::ApplyCurrentRange(int currGain) {
  if (mode_ != 1) return;
  chart_->yAxis->setRange(-10, currGain == 0 ? 150 : 1500);
  chart_->replot(QCustomPlot::rpQueuedReplot);
}

void ScopePanel::OfferCapture(std::shared_ptr<const Capture> capture) {
  pending_ = std::move(capture);
  emit capturePendingChanged(true);
}

bool ScopePanel::TimerTCPTimer() {
  if (!pending_) return false;
  const auto capture = std::move(pending_);
  pending_.reset();
  for (int ch = 0; ch < 2; ++ch)
    if (enable_[ch]->isChecked()) Refresh(ch, ch == 0 ? capture->ch1 : capture->ch2);
  chart_->replot(QCustomPlot::rpQueuedReplot);
  if (tcp_) tcp_->CaptureTaken();
  emit capturePendingChanged(false);
  return true;
}

// `samples` holds one channel of the capture.
void ScopePanel::Refresh(int channel, const std::vector<float>& samples) {
  const size_t n = std::min<size_t>(size_t(1024) << depth_->currentIndex(), kChannelSamples);
  if (samples.size() < n) return;
  const double dt = 1e6 / SampleRateHz(freq_->currentIndex());
  QVector<double> x(static_cast<qsizetype>(n)), y(static_cast<qsizetype>(n));
  float lo = samples[0], hi = samples[0];
  for (size_t i = 0; i < n; ++i) {
    const float s = samples[i];
    lo = std::min(lo, s);
    hi = std::max(hi, s);
    x[qsizetype(i)] = double(i) * dt;
    y[qsizetype(i)] = s;
  }
  wave_[channel]->setData(x, y, true);
  stats_[channel][0]->setText(QString::asprintf("%0.3f", lo));
  stats_[channel][1]->setText(QString::asprintf("%0.3f", hi));
  stats_[channel][2]->setText(QString::asprintf("%0.3f", hi - lo));
}

}  // namespace korvato
