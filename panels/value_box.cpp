#include "value_box.h"

#include <QLineEdit>

namespace korvato {

ValueBox::ValueBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setCompleter(nullptr);
  // Enter on a text that is an item emits activated first, then
  // editingFinished: the second finds the text settled.
  connect(this, &QComboBox::activated, this, [this] { Enter(true); });
  connect(lineEdit(), &QLineEdit::editingFinished, this, [this] {
    if (currentText() != settled_) Enter(false);
  });
}

void ValueBox::focusInEvent(QFocusEvent* e) {
  settled_ = currentText();
  QComboBox::focusInEvent(e);
}

void ValueBox::Enter(bool chosen) {
  settled_ = currentText();
  emit entered(settled_, chosen);
  settled_ = currentText();  // the page may have put the item's full text
}

void MarkRefusal(QWidget* field, const QString& reason) {
  // The frame on the field itself, not on the parts Qt builds inside it.
  const QLatin1String type(qobject_cast<QComboBox*>(field) ? "QComboBox" : "QLineEdit");
  field->setStyleSheet(reason.isEmpty() ? QString() : QStringLiteral("%1 { border: 2px solid red; }").arg(type));
  field->setToolTip(reason);
  field->setAccessibleDescription(reason);
}

void ValueBox::SetRefusal(const QString& reason) {
  if (reason == refusal_) return;
  refusal_ = reason;
  MarkRefusal(this, reason);
}

}  // namespace korvato
