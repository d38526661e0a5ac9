/*
 * Turns a left-button release inside the label, or Space, Return or Enter under focus, into one
 * clicked signal.
 */
#include "clickable_label.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace korvato {

ClickableLabel::ClickableLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setAccessibleName(text);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* e) {
  // A press dragged off the label before the release does not count.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
  QLabel::mouseReleaseEvent(e);
}

void ClickableLabel::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    emit clicked();
    return;
  }
  QLabel::keyPressEvent(e);
}

}  // namespace korvato
