/*
 * Shows the panels' messages and yes/no questions, through a hook when one is set and otherwise in
 * a modal QMessageBox. Each of the two hooks is a single object for the whole process. Setting one
 * hands back the previous one, so a caller can put it back when done.
 */
#include "message_hook.h"

#include <QMessageBox>

namespace korvato {
namespace {
MessageHook& Hook() {
  static MessageHook hook;
  return hook;
}
ConfirmHook& Confirm() {
  static ConfirmHook hook;
  return hook;
}
QString Title(QWidget* parent) { return parent ? parent->window()->windowTitle() : QString(); }
}  // namespace

MessageHook SetMessageHook(MessageHook hook) {
  // A moved-from std::function has an unspecified content, so the stored hook must be assigned
  // before anything tests it again.
  MessageHook old = std::move(Hook());
  Hook() = std::move(hook);
  return old;
}

void ShowMessage(QWidget* parent, const QString& text, MessageLevel level) {
  // The hook gets no level; only the box's icon depends on it.
  if (Hook()) {
    Hook()(parent, text);
    return;
  }
  const QMessageBox::Icon icon = level == MessageLevel::Critical  ? QMessageBox::Critical
                                 : level == MessageLevel::Warning ? QMessageBox::Warning
                                                                  : QMessageBox::Information;
  // The text can be selected, so that a file name or an address in it can be
  // copied.
  QMessageBox box(icon, Title(parent), text, QMessageBox::Ok, parent);
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  box.exec();
}

ConfirmHook SetConfirmHook(ConfirmHook hook) {
  ConfirmHook old = std::move(Confirm());
  Confirm() = std::move(hook);
  return old;
}

bool AskConfirm(QWidget* parent, const QString& text) {
  if (Confirm()) return Confirm()(parent, text);
  QMessageBox box(QMessageBox::Warning, Title(parent), text, QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::No);  // Enter alone does not confirm
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Any result but Yes counts as a refusal.
  return box.exec() == QMessageBox::Yes;
}

}  // namespace korvato
