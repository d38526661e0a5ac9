#include "message_hook.h"

#include <QApplication>
#include <QMessageBox>

namespace korvato {
namespace {
MessageHook& Hook() {
  static MessageHook hook;
  return hook;
}
}  // namespace

MessageHook SetMessageHook(MessageHook hook) {
  MessageHook old = std::move(Hook());
  Hook() = std::move(hook);
  return old;
}

void ShowMessage(QWidget* parent, const QString& text) {
  if (Hook()) {
    Hook()(parent, text);
    return;
  }
  QMessageBox::information(parent, QApplication::applicationDisplayName(), text);
}

}  // namespace korvato
