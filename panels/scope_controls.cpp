/*
 * Creates the widgets of the oscilloscope's side column once, in the constructor, and turns their
 * clicks into the class's signals. Each Build function makes one section, stores the pointers that
 * the accessors hand out and returns a widget or layout for the constructor to place; until the
 * constructor has run, those pointers are null. Lists are filled from the acquisition tables in
 * table order, so a selected index is also an index into its table. Nothing here talks to the
 * instrument: a click leaves as a signal, and the receiver reads the controls it needs.
 */
#include "scope_controls.h"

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
#include <QScrollBar>
#include <QVBoxLayout>
#include <span>

#include "link/acquisition_table.h"
#include "link/registers.h"
#include "narrow_button.h"
#include "scope_tool_bar.h"
#include "value_name.h"

namespace korvato {
namespace {

// Object names of the cursor captions. The order counts: eventFilter() turns a position here
// straight into a Cursor value, so this table, the colours below and the caption texts must all
// follow that enum.
constexpr const char* kCursorLabels[kCursorCount] = {"LabelT1", "LabelT2", "LabelY1", "LabelY2"};
// The first cursor of each pair is green and the second magenta. The captions use a darker shade:
// darker(140) divides the brightness by 1.4, so 230 becomes about 164.
const QColor kCursorColours[kCursorCount] = {QColor(80, 230, 80), QColor(240, 90, 200), QColor(80, 230, 80),
                                             QColor(240, 90, 200)};

QString ChannelName(int channel) { return channel == 0 ? QStringLiteral("CH1") : QStringLiteral("CH2"); }

// Keeps the table's order and leaves out no entry, so that a list index can be used on the table.
// The length is passed along, so a label need not end in a null character.
QStringList Labels(std::span<const AcquisitionChoice> choices) {
  QStringList labels;
  for (const AcquisitionChoice& c : choices) labels << QString::fromLatin1(c.label.data(), qsizetype(c.label.size()));
  return labels;
}

}  // namespace

ScopeControls::ScopeControls(ScopeToolBar* toolBar, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ScopeControls"));
  auto* columns = new QHBoxLayout(this);
  columns->setContentsMargins(2, 0, 2, 0);
  columns->setSpacing(4);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  left->setSpacing(3);
  right->setSpacing(3);
  columns->addLayout(left);
  columns->addLayout(right);

  left->addWidget(BuildSetup());
  auto* en = new QHBoxLayout;
  for (int ch = 0; ch < 2; ++ch) {
    enable_[ch] = new QCheckBox(ChannelName(ch), this);
    enable_[ch]->setObjectName(ch == 0 ? QStringLiteral("CheckBoxEnCH1") : QStringLiteral("CheckBoxEnCH2"));
    enable_[ch]->setChecked(true);
    en->addWidget(enable_[ch]);
  }
  // CH1 stays ticked and greyed out: the user can switch only CH2 off.
  enable_[0]->setEnabled(false);
  autoRead_ = new QCheckBox(tr("自动刷新波形"), this);
  autoRead_->setObjectName(QStringLiteral("CheckBoxAutoReadWave"));
  en->addWidget(autoRead_);
  left->addLayout(en);
  auto* buttons = new QHBoxLayout;
  // Each row pairs a button with the signal it raises. Signal is connected to signal, and the
  // checked flag of clicked() is dropped because these signals take no argument.
  const struct {
    const char* name;
    QString text;
    void (ScopeControls::*clicked)();
  } starts[] = {{"ButtonStartDSO", tr("启动采集"), &ScopeControls::startClicked},
                {"ButtonStopDSO", tr("停止采集"), &ScopeControls::stopClicked},
                {"Button20", tr("模拟量校准"), &ScopeControls::calibrationClicked}};
  for (const auto& s : starts) {
    auto* b = new QPushButton(s.text, this);
    b->setObjectName(QString::fromLatin1(s.name));
    connect(b, &QPushButton::clicked, this, s.clicked);
    buttons->addWidget(b);
  }
  left->addLayout(buttons);
  // The layout makes this widget the tool bar's parent, which from then on also deletes it.
  left->addWidget(toolBar);
  left->addWidget(BuildZoomButtons());
  // The stretch takes the spare height, so the controls stay packed at the top when the page is
  // tall.
  left->addStretch(1);

  right->addWidget(BuildRangeGroup(0));
  right->addWidget(BuildRangeGroup(1));
  right->addLayout(BuildCouplings());
  right->addLayout(BuildStatistics());
  right->addWidget(BuildMarkerReadouts(toolBar));
  right->addStretch(1);
}

// The index is set while nobody can be connected to the new box yet, so the initial choice
// triggers no handler. An index outside the items leaves nothing selected.
QComboBox* ScopeControls::AddCombo(const char* name, const QStringList& items, int selected) {
  auto* box = new QComboBox(this);
  box->setObjectName(QString::fromLatin1(name));
  box->addItems(items);
  box->setCurrentIndex(selected);
  return box;
}

// Rate, depth and the trigger, each after its caption.
QWidget* ScopeControls::BuildSetup() {
  auto* box = new QWidget(this);
  auto* form = new QFormLayout(box);
  form->setContentsMargins(0, 0, 0, 0);
  form->setVerticalSpacing(2);
  rate_ = AddCombo("ComboBoxFreq", Labels(kSampleRates), kDefaultRateIndex);
  // Offers only the first kPageDepths entries of the table. As they are its beginning, the box's
  // index still fits the whole table; kPageDepths must not exceed the table's size.
  depth_ = AddCombo("ComboBoxSampleSize", Labels(std::span(kSampleDepths).first(kPageDepths)), 0);
  trigChan_ = AddCombo("ComboBoxTrigChan", {"CH1", "CH2"}, 0);
  trigMode_ = AddCombo("ComboBoxTrigMode", {tr("自动触发"), tr("普通触发"), tr("单次触发")}, 0);
  // The index carries the meaning: 0 is the falling edge, 1 the rising edge.
  trigEdge_ = AddCombo("ComboBoxTrigEdge", {tr("下降沿"), tr("上升沿")}, 0);
  // Boxes and bars have no text of their own: they carry their caption's,
  // for screen readers and GUI test tools.
  auto captioned = [&](const QString& caption, QWidget* field, QLayout* row) {
    // With a row given, that layout goes into the form, but the buddy and the accessible name
    // still belong to the field inside it. A bar therefore gets the caption, not the number label
    // beside it.
    auto* label = new QLabel(caption, this);
    label->setBuddy(field);
    field->setAccessibleName(caption);
    if (row)
      form->addRow(label, row);
    else
      form->addRow(label, field);
  };
  captioned(tr("采样频率(Hz）："), rate_, nullptr);
  captioned(tr("采样深度："), depth_, nullptr);
  captioned(tr("触发通道："), trigChan_, nullptr);
  captioned(tr("触发模式："), trigMode_, nullptr);
  captioned(tr("触发边沿："), trigEdge_, nullptr);
  // Makes a bar with its number label and stores both through the reference parameters, so the
  // members passed in are set when it returns. The label starts with the bar's raw value;
  // following later changes is a separate connection.
  auto addBar = [&](const char* name, const char* labelName, int max, int value, const QString& caption,
                    QScrollBar*& bar, QLabel*& label) {
    bar = new QScrollBar(Qt::Horizontal, this);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(0, max);
    bar->setValue(value);
    label = new QLabel(QString::number(value), this);
    label->setObjectName(QString::fromLatin1(labelName));
    auto* h = new QHBoxLayout;
    h->addWidget(bar, 1);
    h->addWidget(label);
    captioned(caption, bar, h);
  };
  // Both bars start in the middle: 32767 of 0 to 65535, and 50 of 0 to 100.
  addBar("ScrollBarTrigLevel", "LabelTrigLevel", 65535, 32767, tr("触发电压："), trigLevel_, trigLevelLabel_);
  addBar("ScrollBarTrigPos", "LabelTrigPos", 100, 50, tr("触发位置："), trigPos_, trigPosLabel_);
  // Reserves room for a voltage text, which is wider than the raw number shown at first, so the
  // bar keeps its length when the text changes.
  trigLevelLabel_->setMinimumWidth(trigLevelLabel_->fontMetrics().horizontalAdvance(QStringLiteral("-13.800 V")));
  // Only the position's label follows its bar here, as it shows the plain number. The overload is
  // named because setNum() also takes a double.
  connect(trigPos_, &QScrollBar::valueChanged, trigPosLabel_, qOverload<int>(&QLabel::setNum));
  return box;
}

// The button ids are the indices into kInputRanges, so the group's checkedId() is the selected
// range's table index. The signal passes on only the channel; the receiver gets the range from the
// group.
QGroupBox* ScopeControls::BuildRangeGroup(int channel) {
  auto* box = new QGroupBox(channel == 0 ? tr("CH1量程") : tr("CH2量程"), this);
  box->setObjectName(channel == 0 ? QStringLiteral("Radio_CH1Gain") : QStringLiteral("Radio_CH2Gain"));
  auto* grid = new QGridLayout(box);
  grid->setSpacing(0);
  range_[channel] = new QButtonGroup(box);
  const QStringList items = Labels(kInputRanges);
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(QStringLiteral("±") + items[i], box);
    range_[channel]->addButton(b, i);
    // Four buttons a row: index 5 lands in row 1, column 1.
    grid->addWidget(b, i / 4, i % 4);
  }
  // Needs at least one entry in kInputRanges, since button(0) would otherwise be null.
  range_[channel]->button(0)->setChecked(true);
  // idClicked comes from clicks, not from setChecked(), so selecting a range in code does not emit
  // rangeClicked. Clicking the range already selected does emit it.
  connect(range_[channel], &QButtonGroup::idClicked, this, [this, channel] { emit rangeClicked(channel); });
  rangeBox_[channel] = box;
  return box;
}

// Coupling buttons after their channel's caption: AC 0, DC 1.
QLayout* ScopeControls::BuildCouplings() {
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
  // Two rows of the table make a channel, so their order matters. Index 2, for example, gives
  // channel 1: it starts with a gap and the "CH2" caption, and index 3 follows without either.
  for (int i = 0; i < 4; ++i) {
    const QString channel = ChannelName(i / 2);
    if (i % 2 == 0) {
      if (i) coupling->addSpacing(8);
      coupling->addWidget(new QLabel(channel, this));
    }
    auto* b = new QPushButton(QString::fromLatin1(couplings[i].text), this);
    b->setObjectName(QString::fromLatin1(couplings[i].name));
    // Two buttons read "AC" and two "DC"; the channel in front, as in "CH2 AC", tells them apart
    // for screen readers.
    b->setAccessibleName(channel + QLatin1Char(' ') + b->text());
    b->setMinimumWidth(36);  // the style's 80 would widen the column
    // Copied out because the table is gone once this function returns, while the click handler
    // runs later.
    const uint16_t reg = couplings[i].reg, value = couplings[i].value;
    connect(b, &QPushButton::clicked, this, [this, reg, value] { emit couplingClicked(reg, value); });
    coupling->addWidget(b, 1);
  }
  return coupling;
}

QWidget* ScopeControls::BuildZoomButtons() {
  auto* box = new QWidget(this);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  const struct {
    const char* name;
    QString text;
    void (ScopeControls::*clicked)();
  } buttons[] = {{"Button30", tr("高度+"), &ScopeControls::tallerClicked},
                 {"Button31", tr("高度-"), &ScopeControls::shorterClicked},
                 {"Button6", tr("原始大小"), &ScopeControls::originalClicked},
                 {"Button5", tr("高度自适应"), &ScopeControls::fitHeightClicked}};
  for (const auto& b : buttons) {
    QPushButton* button = NarrowButton(box, b.name, b.text);
    connect(button, &QPushButton::clicked, this, b.clicked);
    row->addWidget(button, 1);
  }
  return box;
}

// Each channel's row: the capture's statistics, then the value under the
// mouse and the difference of the two markers.
QLayout* ScopeControls::BuildStatistics() {
  // Row 0 and column 0 hold the captions, so channel ch and value k sit at row ch + 1, column k +
  // 1. CH2's maximum (ch 1, k 1) is at row 2, column 2 and is named "LabelMax2".
  auto* stats = new QGridLayout;
  stats->setHorizontalSpacing(6);
  const QString captions[] = {tr("最小值"), tr("最大值"), tr("差    值"), tr("当前值"), tr("T1-T2")};
  const char* names[] = {"LabelMin", "LabelMax", "LabelDiff"};
  for (int k = 0; k < 5; ++k) stats->addWidget(new QLabel(captions[k], this), 0, k + 1);
  for (int ch = 0; ch < 2; ++ch) {
    const QString channel = ChannelName(ch);
    stats->addWidget(new QLabel(channel, this), ch + 1, 0);
    for (int k = 0; k < 5; ++k) {
      auto* label = new QLabel(QStringLiteral("0.000"), this);
      NameByValue(label, channel + QLatin1Char(' ') + captions[k]);
      stats->addWidget(label, ch + 1, k + 1);
      // The first three columns are capture statistics and go to stats_; column 3 goes to now_ and
      // column 4 to diff_, which get their object names after the loop.
      if (k < 3) {
        stats_[ch][k] = label;
        label->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(names[k])).arg(ch + 1));
      } else {
        (k == 3 ? now_ : diff_)[ch] = label;
      }
    }
  }
  // These names follow no common pattern ("CH1" here, "Ch1" below), and lookups by object name are
  // case-sensitive, so they are spelled out.
  now_[0]->setObjectName(QStringLiteral("LabelCH1Now"));
  now_[1]->setObjectName(QStringLiteral("LabelCH2Now"));
  diff_[0]->setObjectName(QStringLiteral("LabelCh1Diff"));
  diff_[1]->setObjectName(QStringLiteral("LabelCh2Diff"));
  return stats;
}

// The cursor captions (a click picks the cursor up) with the two markers'
// times, their distance and its frequency.
QWidget* ScopeControls::BuildMarkerReadouts(ScopeToolBar* toolBar) {
  auto* box = new QWidget(this);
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
    // A QLabel has no clicked signal, so its mouse presses are caught in eventFilter(), which
    // recognises the caption by its pointer in cursorCaption_.
    label->installEventFilter(this);
    cursorCaption_[i] = label;
  }
  t1Now_ = value("LabelT1Now", QStringLiteral("T1"), QStringLiteral("-00000.000"));
  t2Now_ = value("LabelT2Now", QStringLiteral("T2"), QStringLiteral("-00000.000"));
  cursorCaption_[0]->setBuddy(t1Now_);
  cursorCaption_[1]->setBuddy(t2Now_);
  // One string serves as both the visible caption and the value's name, so the two cannot differ.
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
  // Hidden captions receive no mouse presses, so clicks pick up only T1 and T2. The labels still
  // exist, which leaves no null entry in cursorCaption_.
  cursorCaption_[2]->setVisible(false);
  cursorCaption_[3]->setVisible(false);
  // Spans both rows at the right end. Adding it here moves the button out of the tool bar and into
  // this box.
  grid->addWidget(toolBar->clearCursorsButton(), 0, 5, 2, 1);
  grid->setColumnStretch(3, 1);
  return box;
}

// The type is tested before the cast, since only mouse events may be read as QMouseEvent. A left
// press on a caption is consumed; other events take the normal path. Qt reports the second press
// of a double-click as a different event type, so a double-click emits cursorPicked once.
bool ScopeControls::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    for (int i = 0; i < kCursorCount; ++i)
      if (watched == cursorCaption_[i]) {
        emit cursorPicked(Cursor(i));
        return true;
      }
  return QWidget::eventFilter(watched, event);
}

}  // namespace korvato
