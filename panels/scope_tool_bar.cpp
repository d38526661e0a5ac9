/*
 * Builds the oscilloscope's button row and its math and channel row, and turns clicks into signals
 * for the page. Nothing here starts a capture: the page reacts to the signals and reports back
 * through ShowRunState and SetReferenceShown, which only change texts. The chosen channel and math
 * operation live in the widgets themselves and are read from there on request.
 */
#include "scope_tool_bar.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "narrow_button.h"

namespace korvato {

ScopeToolBar::ScopeToolBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ScopeToolBar"));
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(2);
  auto* top = new QHBoxLayout;
  auto* bottom = new QHBoxLayout;
  top->setSpacing(2);
  bottom->setSpacing(2);
  rows->addLayout(top);
  rows->addLayout(bottom);
  const auto button = [&](const char* name, const QString& text, void (ScopeToolBar::*clicked)()) {
    QPushButton* b = NarrowButton(this, name, text);
    b->setFocusPolicy(Qt::NoFocus);  // Space and the arrows stay the page's keys
    connect(b, &QPushButton::clicked, this, clicked);
    return b;
  };
  runStop_ = button("ButtonRunStop", tr("运行"), &ScopeToolBar::runStopClicked);
  top->addWidget(runStop_, 1);
  top->addWidget(button("ButtonSingle", tr("单次"), &ScopeToolBar::singleClicked), 1);
  top->addWidget(button("ButtonFitTime", tr("时间自适应"), &ScopeToolBar::fitTimeClicked), 1);
  reference_ = button("ButtonReference", tr("保存参考"), &ScopeToolBar::referenceClicked);
  top->addWidget(reference_, 1);
  // Unlike the other buttons, this one and the state label below join neither row; they are only
  // children of the bar until the page places them.
  clearCursors_ = button("ButtonClearCursors", tr("清除光标"), &ScopeToolBar::clearCursorsClicked);
  state_ = new QLabel(this);
  state_->setObjectName(QStringLiteral("LabelRunState"));
  state_->setAccessibleName(tr("采集状态"));

  auto* mathLabel = new QLabel(tr("数学："), this);
  math_ = new QComboBox(this);
  math_->setObjectName(QStringLiteral("ComboBoxMath"));
  math_->addItems({tr("关"), QStringLiteral("CH1+CH2"), QStringLiteral("CH1\u2212CH2"), QStringLiteral("CH1\u00D7CH2")});
  math_->setAccessibleName(tr("数学："));
  mathLabel->setBuddy(math_);
  bottom->addWidget(mathLabel);
  bottom->addWidget(math_, 1);
  // Connected after addItems, so filling the list emits nothing. The index is cast straight to
  // MathOp, so the items must stay in the order of its values.
  connect(math_, &QComboBox::currentIndexChanged, this, [this](int i) { emit mathChosen(MathOp(i)); });
  channel_ = new QButtonGroup(this);
  for (int ch = 0; ch < 2; ++ch) {
    auto* r = new QRadioButton(ch == 0 ? QStringLiteral("CH1") : QStringLiteral("CH2"), this);
    r->setObjectName(ch == 0 ? QStringLiteral("RadioVerticalCH1") : QStringLiteral("RadioVerticalCH2"));
    r->setToolTip(tr("高度按钮和上下键作用的通道"));
    r->setFocusPolicy(Qt::NoFocus);
    // The button id is the channel index, 0 for CH1 and 1 for CH2.
    channel_->addButton(r, ch);
    bottom->addWidget(r);
  }
  channel_->button(0)->setChecked(true);
  // idClicked fires on the user's click only, so SetChannel does not emit channelChosen.
  connect(channel_, &QButtonGroup::idClicked, this, &ScopeToolBar::channelChosen);
  ShowRunState(RunState::Stopped);
}

void ScopeToolBar::ShowRunState(RunState state) {
  // Waiting for a trigger counts as running here: the button offers to stop in both states.
  runStop_->setText(state == RunState::Stopped ? tr("运行") : tr("停止"));
  state_->setText(state == RunState::Stopped   ? tr("已停止")
                  : state == RunState::Waiting ? tr("等待触发")
                                               : tr("运行中"));
  // No layout of this bar sizes the label, so it is fitted to each new text.
  state_->adjustSize();
}

// checkedId() is -1 when no button is checked; that reads as CH1.
int ScopeToolBar::channel() const { return std::max(0, channel_->checkedId()); }

// The channel must be 0 or 1, as button() returns null for any other id.
void ScopeToolBar::SetChannel(int channel) { channel_->button(channel)->setChecked(true); }

MathOp ScopeToolBar::math() const { return MathOp(std::max(0, math_->currentIndex())); }

void ScopeToolBar::SetReferenceShown(bool shown) { reference_->setText(shown ? tr("清除参考") : tr("保存参考")); }

}  // namespace korvato
