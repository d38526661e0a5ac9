#include "message_hook.h"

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
  // The text can be selected, so that a file name or an address in it can be
  // copied.
  QMessageBox box(QMessageBox::Information, parent ? parent->window()->windowTitle() : QString(), text, QMessageBox::Ok,
                  parent);
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  box.exec();
}

}  // namespace korvato
