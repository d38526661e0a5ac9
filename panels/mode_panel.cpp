/*
 * Builds two captioned combo boxes and reports their item indices. A change of mode only emits a
 * signal, while a change of current range is first written to the instrument and then signalled.
 */
#include "mode_panel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <utility>

#include "caption_name.h"
#include "comm/link_requests.h"
#include "link/registers.h"

namespace korvato {

ModePanel::ModePanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PanelMode"));
  auto* h = new QHBoxLayout(this);
  h->setContentsMargins(0, 0, 0, 0);
  mode_ = new QComboBox(this);
  mode_->setObjectName(QStringLiteral("ComboBoxDSO_Mode"));
  // The item order is the mode number: index 1 must stay DsoMode::HighSideCurrent.
  mode_->addItems({tr("示波器"), tr("高侧电流"), tr("低速多通道")});
  gain_ = new QComboBox(this);
  gain_->setObjectName(QStringLiteral("ComboBoxCurrGain"));
  gain_->addItems({QStringLiteral("120mA"), QStringLiteral("1.2A")});
  for (auto [caption, box] : {std::pair{tr("测量模式："), mode_}, {tr("电流量程："), gain_}}) {
    box->setAccessibleName(CaptionName(caption));
    h->addWidget(new QLabel(caption, this));
    h->addWidget(box);
  }
  h->addStretch(1);
  // Connected after the items are added, since filling an empty combo box selects item 0 and would
  // already call the slots.
  connect(mode_, &QComboBox::currentIndexChanged, this, &ModePanel::ComboBoxDSO_ModeChange);
  connect(gain_, &QComboBox::currentIndexChanged, this, &ModePanel::ComboBoxCurrGainChange);
}

int ModePanel::mode() const { return mode_->currentIndex(); }
int ModePanel::currentRange() const { return gain_->currentIndex(); }

void ModePanel::ComboBoxDSO_ModeChange() { emit modeChanged(mode(), currentRange()); }

void ModePanel::ComboBoxCurrGainChange() {
  // Without a link the write is skipped, but the signal still goes out.
  if (tcp_) tcp_->Submit(Request::Write(CURR_GAIN, currentRange() == 0 ? 0 : 1), Lane::Mailbox);
  emit currentRangeChanged(currentRange());
}

}  // namespace korvato
