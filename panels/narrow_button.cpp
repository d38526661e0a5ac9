/*
 * Makes a child button whose minimum width is its text's width in the button's own font plus 12
 * pixels.
 */
#include "narrow_button.h"

#include <QPushButton>

namespace korvato {

QPushButton* NarrowButton(QWidget* parent, const char* objectName, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(objectName));
  b->setMinimumWidth(b->fontMetrics().horizontalAdvance(text) + 12);
  return b;
}

}  // namespace korvato
