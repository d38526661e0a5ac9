/*
 * Drives the calibration window from a test: controls are looked up by object name and then
 * clicked, typed into or read. The two dialog hooks are overridden, so messages and questions
 * collect in lists in the order raised, and a question gets its preset answer without waiting for
 * a user.
 */
#pragma once
// The calibration window with its message boxes answered by the test.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

#include "calibration/tformcalib.h"

namespace korvato::testing {

class CalibWindow : public TFormCalib {
 public:
  QStringList messages, questions;
  bool answerYes = true;

  QPushButton* Button(const char* name) { return findChild<QPushButton*>(QString::fromLatin1(name)); }
  QLineEdit* Edit(const char* name) { return findChild<QLineEdit*>(QString::fromLatin1(name)); }
  void Click(const char* name) { Button(name)->click(); }
  void Type(const char* edit, const QString& text) { Edit(edit)->setText(text); }
  QStringList Log() {
    return findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText().split(QLatin1Char('\n'));
  }
  QString LastLine() { return Log().last(); }

 protected:
  void ShowMessage(const QString& text) override { messages << text; }
  bool Confirm(const QString& text) override {
    questions << text;
    return answerYes;
  }
};

}  // namespace korvato::testing
