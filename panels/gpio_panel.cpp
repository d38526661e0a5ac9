/*
 * Builds one column of lamps and controls per GPIO line and ties them to the instrument link.
 * Measurements coming in light the two lamp rows through SetIndicators(); clicks on the check
 * boxes and buttons go out as requests. Until SetLink() supplies a request target, clicks send
 * nothing. The lamps follow the reported bits, not the clicks.
 */
#include "gpio_panel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

#include "comm/link_events.h"
#include "comm/link_requests.h"
#include "indicator.h"
#include "link/instrument_blocks.h"
#include "link/registers.h"

namespace korvato {
namespace {}  // namespace

GpioPanel::GpioPanel(QWidget* parent) : QGroupBox(tr("GPIO控制面板"), parent) {
  setObjectName(QStringLiteral("GroupBoxGpio"));
  auto* grid = new QGridLayout(this);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(2);
  grid->setContentsMargins(4, 2, 4, 2);
  const QString rows[] = {tr("实时状态"), tr("方向设置"), tr("输出状态"), tr("控制按钮")};
  for (int r = 0; r < 4; ++r) grid->addWidget(new QLabel(rows[r], this), r + 1, 0);
  // The member arrays hold ten entries, so kGpioLines must not exceed ten.
  for (int n = 0; n < kGpioLines; ++n) {
    // With ten lines, n = 9 lands in column 1 and n = 0 in column 10; column 0 holds the captions.
    const int col = 1 + (kGpioLines - 1 - n);  // D9 on the left
    auto* head = new QLabel(QStringLiteral("D%1").arg(n), this);
    head->setAlignment(Qt::AlignCenter);
    grid->addWidget(head, 0, col);

    live_[n] = new Indicator(this);
    live_[n]->setObjectName(QStringLiteral("ShapeX%1").arg(n));
    grid->addWidget(live_[n], 1, col, Qt::AlignCenter);

    dir_[n] = new QCheckBox(this);
    dir_[n]->setObjectName(QStringLiteral("CheckBoxD%1").arg(n));
    dir_[n]->setAccessibleName(QStringLiteral("%1 D%2").arg(rows[1]).arg(n));  // row caption, column head
    // clicked, unlike toggled, stays silent when code calls setChecked(), so setting the box that
    // way sends no request.
    connect(dir_[n], &QCheckBox::clicked, this, [this, n] { CheckBoxDnClick(n); });
    grid->addWidget(dir_[n], 2, col, Qt::AlignCenter);

    out_[n] = new Indicator(this);
    out_[n]->setObjectName(QStringLiteral("ShapeY%1").arg(n));
    grid->addWidget(out_[n], 3, col, Qt::AlignCenter);

    buttons_[n] = new QToolButton(this);
    buttons_[n]->setObjectName(QStringLiteral("SpeedButtonY%1").arg(n));
    buttons_[n]->setText(QStringLiteral("D%1").arg(n));
    connect(buttons_[n], &QToolButton::clicked, this, [this, n] { SpeedButtonY7Click(n); });
    grid->addWidget(buttons_[n], 4, col, Qt::AlignCenter);
  }
}

void GpioPanel::SetLink(const LinkEvents* events, LinkRequests* requests) {
  tcp_ = requests;
  Subscribe<Measurements>(events, this, [this](const Measurements& m) { SetIndicators(m.gpioLive, m.gpioOut); });
}

void GpioPanel::SetIndicators(quint16 live, quint16 out) {
  for (int n = 0; n < kGpioLines; ++n) {
    // The shift binds tighter than &: live = 5 lights D0 and D2.
    live_[n]->SetLit(live >> n & 1);
    out_[n]->SetLit(out >> n & 1);
  }
}

void GpioPanel::CheckBoxDnClick(int n) {
  if (n < 0 || n >= kGpioLines || !tcp_) return;
  // In order: a click on one line must not replace another line's.
  tcp_->Submit(GpioDirectionRequest(n, dir_[n]->isChecked()), Lane::InOrder);
}

void GpioPanel::SpeedButtonY7Click(int n) {
  if (n < 0 || n >= kGpioLines || !tcp_) return;
  // Flipped from the stored state, not from the reported output: the first click asks for 1, the
  // second for 0.
  toggle_[n] = toggle_[n] ? 0 : 1;
  tcp_->Submit(GpioLevelRequest(n, toggle_[n] != 0), Lane::InOrder);
}

}  // namespace korvato
