/*
 * Paints a centred disc whose colour follows one flag, and asks for a repaint only when SetLit()
 * changes that flag.
 */
#include "indicator.h"

#include <QPainter>

namespace korvato {

Indicator::Indicator(QWidget* parent) : QWidget(parent) { setMinimumSize(14, 14); }

void Indicator::SetLit(bool on) {
  if (on == lit_) return;
  lit_ = on;
  update();
}

QColor Indicator::color() const { return lit_ ? QColor(Qt::red) : QColor(Qt::gray); }

void Indicator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Two pixels less leave room for the outline: 18 by 18 gives a disc of 16 at offset 1.
  const int d = qMin(width(), height()) - 2;
  p.setBrush(color());
  p.setPen(QPen(Qt::black, 1));
  p.drawEllipse((width() - d) / 2, (height() - d) / 2, d, d);
}

}  // namespace korvato
