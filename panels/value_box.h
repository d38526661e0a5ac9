#pragma once
// An editable box whose text counts only once it is complete: an item chosen
// from the list at once, a typed text on Enter or when the box loses focus
// (an unfinished text such as "-" is no value). No inline completion, which
// would rewrite what is typed. A text the page refuses is marked on the box
// itself (red frame, the reason as tooltip) instead of a modal message that
// would take the next keystrokes.
#include <QComboBox>

namespace korvato {

// Marks any entry field as refused (red frame, the reason as tool tip and
// accessible description); an empty reason clears the mark.
void MarkRefusal(QWidget* field, const QString& reason);

class ValueBox : public QComboBox {
  Q_OBJECT
 public:
  explicit ValueBox(QWidget* parent = nullptr);

  // Marks the text as refused with `reason`; an empty reason clears it.
  void SetRefusal(const QString& reason);
  bool refused() const { return !refusal_.isEmpty(); }
  QString refusal() const { return refusal_; }

 signals:
  // `chosen`: picked from the list (or typed as an item's text, then Enter or
  // focus loss); else typed. A typed text that did not change since it was last entered,
  // or since the box took the focus, is not entered again.
  void entered(const QString& text, bool chosen);

 protected:
  void focusInEvent(QFocusEvent* e) override;

 private:
  void Enter(bool chosen);

  QString settled_;  // the text last entered, or found when the focus came
  QString refusal_;
};

}  // namespace korvato
