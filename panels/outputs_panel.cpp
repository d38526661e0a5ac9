/*
 * Builds the controls of the waveform and DC outputs and of the target supply, checks what is
 * typed and submits register writes through tcp_. The wave boxes are read together into one
 * WaveformSetup for WaveformSend; a DC value goes through DcOutput, which first sends a block of
 * type 0 when the output is off or carries a waveform. dacOn_ decides whether an edited wave box
 * is sent, and lastValid_ lets a stop go out while a box is refused. FillWaveformBoxes has to run
 * before LoadSettings, since it resets the wave boxes to their defaults.
 */
#include "outputs_panel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <array>
#include <cmath>
#include <functional>

#include "base/app_settings.h"
#include "base/numbers.h"
#include "caption_name.h"
#include "comm/link_requests.h"
#include "control_settings.h"
#include "link/instrument_blocks.h"
#include "link/registers.h"
#include "message_hook.h"
#include "number_messages.h"
#include "value_box.h"

namespace korvato {
namespace {

// The end is included when a step lands on it, so Steps(0, 99, 1) has 100 items. The step must be
// above 0, or the loop does not end.
QStringList Steps(int from, int to, int step) {
  QStringList items;
  for (int v = from; v <= to; v += step) items << QString::number(v);
  return items;
}

ValueBox* EditableBox(QWidget* parent, const char* name) {
  auto* box = new ValueBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

}  // namespace

// Millivolts, finer around 0: 12 + 7 + 12 = 31 values, in the order the buttons are laid out.
QList<int> OutputsPanel::VoltagePresets() {
  QList<int> v;
  for (int mv = -12000; mv <= -1000; mv += 1000) v << mv;
  v << -500 << -200 << -100 << 0 << 100 << 200 << 500;
  for (int mv = 1000; mv <= 12000; mv += 1000) v << mv;
  return v;
}

QList<int> OutputsPanel::CurrentPresets() {
  QList<int> v;
  for (int ua = 0; ua <= 1000; ua += 100) v << ua;
  // Starts at 2000 because the loop above already ends on 1000: 11 + 20 = 31 values.
  for (int ua = 2000; ua <= 21000; ua += 1000) v << ua;
  return v;
}

OutputsPanel::OutputsPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PanelOutputs"));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  auto* tabs = new QTabWidget(this);
  tabs->setObjectName(QStringLiteral("PageControlDac"));
  tabs->addTab(BuildWaveTab(), tr("方波/正弦/三角"));
  tabs->addTab(BuildDcTab(true), tr("直流电压（mV）"));
  tabs->addTab(BuildDcTab(false), tr("直流电流（uA）"));
  v->addWidget(tabs);

  auto* tvccRow = new QHBoxLayout;
  tvcc_ = EditableBox(this, "ComboBoxTVCC");
  tvcc_->addItems({"0", "1.2", "1.5", "1.8", "2.5", "2.8", "3.0", "3.3", "3.6", "3.9", "4.2", "4.5", "4.8", "5.0"});
  // Index 7 is "3.3". It is chosen before the connect below, so building the panel submits no
  // supply voltage.
  tvcc_->setCurrentIndex(7);
  const QString tvccCaption = tr("TVCC输出电压（V）：");
  tvcc_->setAccessibleName(CaptionName(tvccCaption));
  tvccRow->addWidget(new QLabel(tvccCaption, this));
  tvccRow->addWidget(tvcc_);
  tvccRow->addStretch(1);
  v->addLayout(tvccRow);
  connect(tvcc_, &ValueBox::entered, this, &OutputsPanel::ComboBoxTVCCSelect);
}

// Closing the window takes the focus from a box, which then reports its
// text as entered; by then this panel is half destroyed, so nothing of the
// boxes may reach it any more.
OutputsPanel::~OutputsPanel() {
  // The boxes are children, deleted by the base class after this body has run. Disconnecting by
  // receiver also drops the lambdas that were connected with this as their context.
  for (ValueBox* box : findChildren<ValueBox*>()) box->disconnect(this);
}

// Creates and connects the boxes but leaves them without items; FillWaveformBoxes supplies those.
QWidget* OutputsPanel::BuildWaveTab() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  form->setVerticalSpacing(2);
  form->setContentsMargins(4, 2, 4, 2);
  type_ = EditableBox(page, "ComboBoxWaveType");
  vpp_ = EditableBox(page, "ComboBoxDacVpp");
  offset_ = EditableBox(page, "ComboBoxDacOffset");
  freq_ = EditableBox(page, "ComboBoxSqrFreq");
  duty_ = EditableBox(page, "ComboBoxDuty");
  count_ = EditableBox(page, "ComboBoxSqrCount");
  for (auto [caption, box] : {std::pair{tr("波形类型："), type_},
                              {tr("幅度Vpp(mV)："), vpp_},
                              {tr("直流偏移(mV)："), offset_},
                              {tr("频率(Hz)："), freq_},
                              {tr("占空比："), duty_},
                              {tr("波形个数："), count_}}) {
    box->setAccessibleName(CaptionName(caption));
    form->addRow(caption, box);
  }
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(6);  // the state reads apart from the buttons
  auto* start = new QPushButton(tr("开始输出"), page);
  start->setObjectName(QStringLiteral("ButtonWaveStart"));
  auto* stop = new QPushButton(tr("停止输出"), page);
  stop->setObjectName(QStringLiteral("ButtonWaveStop"));
  state_ = new QLabel(tr("输出关闭"), page);
  state_->setObjectName(QStringLiteral("LabelDacState"));
  buttons->addWidget(start);
  buttons->addWidget(stop);
  buttons->addWidget(state_);
  form->addRow(buttons);
  connect(start, &QPushButton::clicked, this, &OutputsPanel::ButtonWaveStartClick);
  connect(stop, &QPushButton::clicked, this, &OutputsPanel::ButtonWaveStopClick);
  for (ValueBox* box : {type_, vpp_, offset_, freq_, duty_, count_})
    connect(box, &ValueBox::entered, this, [this, box] { WaveBoxEntered(box); });
  return page;
}

// Builds either DC tab. The button, Enter and the presets all end in the same click slot, so a
// value is checked alike however it was given.
QWidget* OutputsPanel::BuildDcTab(bool voltage) {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(4, 2, 4, 2);
  auto* row = new QHBoxLayout;
  auto* edit = new QLineEdit(QStringLiteral("0"), page);
  edit->setObjectName(voltage ? QStringLiteral("EditDacInput") : QStringLiteral("EditDacCurr"));
  edit->setAccessibleName(voltage ? tr("直流电压（mV）") : tr("直流电流（uA）"));  // the tab's caption
  auto* out = new QPushButton(tr("输出"), page);
  out->setObjectName(voltage ? QStringLiteral("ButtonDacVolt") : QStringLiteral("ButtonDacCurr"));
  row->addWidget(edit);
  row->addWidget(out);
  row->addStretch(1);
  v->addLayout(row);
  connect(out, &QPushButton::clicked, this,
          voltage ? &OutputsPanel::ButtonDacVoltClick : &OutputsPanel::ButtonDacCurrClick);
  // Enter applies, as in the other value boxes.
  connect(edit, &QLineEdit::returnPressed, this,
          voltage ? &OutputsPanel::ButtonDacVoltClick : &OutputsPanel::ButtonDacCurrClick);

  auto* grid = new QGridLayout;
  grid->setSpacing(1);
  const QList<int> presets = voltage ? VoltagePresets() : CurrentPresets();
  for (int i = 0; i < presets.size(); ++i) {
    auto* b = new QPushButton(QString::number(presets[i]), page);
    // Named after the output button, as in ButtonDacVolt_-500, which keeps the presets of the two
    // tabs apart.
    b->setObjectName(QStringLiteral("%1_%2").arg(out->objectName()).arg(presets[i]));
    b->setMinimumWidth(44);
    // Eight to a row: the last of 31 presets, i = 30, lands in row 3, column 6.
    grid->addWidget(b, i / 8, i % 8);
    connect(b, &QPushButton::clicked, this, [this, b, edit, voltage] {
      // The text goes in first, because the slot reads its value from the edit.
      edit->setText(b->text());
      if (voltage)
        ButtonDacVoltClick();
      else
        ButtonDacCurrClick();
    });
  }
  v->addLayout(grid);
  v->addStretch(1);
  // The click slots reach the edit through these members, so each tab has to be built once before
  // its slot can run.
  if (voltage)
    volt_ = edit;
  else
    curr_ = edit;
  return page;
}

void OutputsPanel::FillWaveformBoxes() {
  type_->clear();
  // The order matters: ReadWaveType returns an item's index as the type number.
  type_->addItems({tr("0-无波形"), tr("1-正弦波"), tr("2-方波"), tr("3-三角波")});
  type_->setCurrentIndex(1);
  vpp_->clear();
  vpp_->addItems(Steps(0, 20000, 100));
  vpp_->setCurrentIndex(100);  // 10000
  offset_->clear();
  offset_->addItems(Steps(-10000, 10000, 100));
  offset_->setCurrentIndex(100);  // 0
  freq_->clear();
  freq_->addItems(Steps(0, 99, 1) + Steps(100, 900, 100) + Steps(1000, 9000, 1000) + Steps(10000, 100000, 10000));
  // 0 to 99 take the indexes 0 to 99 and 100 to 900 take 100 to 108, so 1000 is at 109 and 2000 at
  // 110. Changing the steps moves this default.
  freq_->setCurrentIndex(110);  // 2000
  duty_->clear();
  duty_->addItems(Steps(0, 100, 1));
  duty_->setCurrentIndex(50);
  count_->clear();
  count_->addItem(tr("无限（循环输出）"));
  count_->addItems(Steps(1, 10, 1) + Steps(20, 90, 10));
  count_->setCurrentIndex(0);
  // Gives a stop a complete block to fall back on from the start.
  if (const auto setup = ReadWaveform(false)) lastValid_ = *setup;
}

namespace {
// These have to match the object names set in BuildWaveTab, BuildDcTab and the constructor.
const QStringList kOutputControls = {
    QStringLiteral("ComboBoxWaveType"), QStringLiteral("ComboBoxDacVpp"), QStringLiteral("ComboBoxDacOffset"),
    QStringLiteral("ComboBoxSqrFreq"),  QStringLiteral("ComboBoxDuty"),   QStringLiteral("ComboBoxSqrCount"),
    QStringLiteral("EditDacInput"),     QStringLiteral("EditDacCurr"),    QStringLiteral("ComboBoxTVCC")};
}  // namespace

void OutputsPanel::LoadSettings(const AppSettings& s) {
  // Nothing is sent: a box set from here is no choice of the user's.
  LoadControls(this, kOutputControls, s.outputControls);
  // Also marks loaded texts that are refused; in that case lastValid_ keeps its earlier block.
  if (const auto setup = ReadWaveform(false)) lastValid_ = *setup;
}

void OutputsPanel::SaveSettings(AppSettings& s) const { SaveControls(this, kOutputControls, s.outputControls); }

// While the output is on, an accepted edit is sent at once; a refused one sends nothing and leaves
// the output as it was last set.
void OutputsPanel::WaveBoxEntered(ValueBox* box) {
  if (box == type_)
    if (const auto type = ReadWaveType()) type_->setCurrentIndex(*type);  // "3" shows as "3-三角波"
  if (dacOn_)
    WaveformSend(true);
  else
    ReadWaveform(false);  // only marks or clears the boxes
}

std::optional<int> OutputsPanel::ReadBox(ValueBox* box, IntSpan span) {
  const BoxInt read = ReadBoxInt(box->currentText(), span);
  // The message is empty for an accepted text, which clears an earlier mark.
  box->SetRefusal(BoxIntMessage(box->currentText(), read, span));
  return read.value;
}

std::optional<int> OutputsPanel::ReadWaveType() {
  const QString text = type_->currentText();
  int type = type_->findText(text);
  // "2" typed alone matches no item text and is read as index 2; "7" lies past the last index, 3,
  // and is refused. With no items yet the span is 0 to -1, which takes nothing.
  if (type < 0) type = StrictInt(text, 0, type_->count() - 1).value_or(-1);
  type_->SetRefusal(type >= 0 ? QString() : tr("“%1”不是有效的波形类型").arg(text));
  if (type < 0) return std::nullopt;
  return type;
}

std::optional<WaveformSetup> OutputsPanel::ReadWaveform(bool on) {
  // Every box is read, so that each shows whether it is taken.
  const auto type = ReadWaveType();
  const auto vpp = ReadBox(vpp_, kVppSpan);
  const auto offset = ReadBox(offset_, kOffsetSpan);
  const auto freq = ReadBox(freq_, kFrequencySpan);
  const auto duty = ReadBox(duty_, kDutySpan);
  // A single refused box withholds the whole block and leaves lastValid_ untouched.
  if (!type || !vpp || !offset || !freq || !duty) return std::nullopt;
  // Within the lists' spans the levels fit the signed 16-bit words they
  // travel as.
  const int low = *offset + (-*vpp) / 2, high = *offset + *vpp / 2;
  const uint32_t f = uint32_t(*freq);
  WaveformSetup w;
  w.type = *type;
  // Vpp 10000 with offset 300 gives -4700 and 5300. Both halves round towards 0, so Vpp 101 at
  // offset 0 gives -50 and 50.
  w.low = int16_t(low);
  w.high = int16_t(high);
  w.frequency = f;
  w.duty = uint16_t(*duty);
  w.on = on;
  lastValid_ = w;
  return w;
}

bool OutputsPanel::WaveformSend(bool on) {
  auto setup = ReadWaveform(on);
  // A refused start returns before dacOn_ and the label change, so an output already on still
  // counts as on.
  if (!setup && on) return false;
  if (!setup) {
    // The refused boxes stay marked; the output goes off all the same.
    setup = lastValid_;
    // lastValid_ may come from a start, with its on flag set.
    setup->on = false;
  }
  if (tcp_) tcp_->Submit(WaveformRequest(*setup), Lane::InOrder);
  // Follows the request as submitted; no reply is awaited here.
  dacOn_ = on ? 1 : 0;
  state_->setText(on ? tr("输出已打开") : tr("输出已关闭"));
  return true;
}

// Checks the value before touching the waveform, so a refused text neither switches the output on
// nor replaces its type.
void OutputsPanel::DcOutput(uint16_t reg, QLineEdit* edit, IntSpan span) {
  const BoxInt read = ReadBoxInt(edit->text(), span);
  MarkRefusal(edit, BoxIntMessage(edit->text(), read, span));
  if (!read.value) return;
  const int value = *read.value;
  // The DC value needs the waveform output on and carrying no waveform; in
  // order, so the value goes once the block is through and cannot overtake it.
  if (!dacOn_ || ReadWaveType() != 0) {
    // Also reached when the type box is refused: an empty optional compares unequal to 0.
    type_->setCurrentIndex(0);
    // Another refused wave box ends it here, and the DC value is not sent either.
    if (!WaveformSend(true)) return;
  }
  // Negative values travel in two's complement: -500 goes out as 65036.
  if (tcp_) tcp_->Submit(Request::Write(reg, uint16_t(int16_t(value))), Lane::InOrder);
}

void OutputsPanel::ButtonDacVoltClick() { DcOutput(DAC_VOLT_MV, volt_, kDcVoltSpan); }
void OutputsPanel::ButtonDacCurrClick() { DcOutput(DAC_CURR_UA, curr_, kDcCurrentSpan); }

void OutputsPanel::ComboBoxTVCCSelect() {
  const QString text = tvcc_->currentText();
  if (text.isEmpty()) return;
  const BoxInt read = ReadTvccMv(text);
  // Worded here and not by BoxIntMessage, because the box is in volts while the limits are in
  // millivolts.
  tvcc_->SetRefusal(read.refusal == BoxRefusal::NotANumber ? NotANumberMessage(text)
                    : read.refusal == BoxRefusal::OutOfRange
                        ? OutOfRangeMessage(text, QStringLiteral("0"), QString::number(kTvccMaxMv / 1000.0))
                        : QString());
  if (!read.value) return;
  // The target is powered from this: a value past the list's end is sent
  // only when the user says so.
  if (*read.value > kTvccListMaxMv && !AskConfirm(this, tr("TVCC %1 V 高于 %2 V，可能损坏目标板。仍然输出？")
                                                            .arg(*read.value / 1000.0)
                                                            .arg(kTvccListMaxMv / 1000.0, 0, 'f', 1)))
    return;
  // The register is given millivolts, so 3.3 V goes out as 3300.
  if (tcp_) tcp_->Submit(Request::Write(TVCC_SET_MV, uint16_t(*read.value)), Lane::Mailbox);
}

}  // namespace korvato
