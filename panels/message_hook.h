#pragma once
// Message boxes of the panels go through one hook, so that tests can record
// them instead of blocking on a modal box.
#include <QString>
#include <functional>

class QWidget;

namespace korvato {

// The icon a message carries: errors look like errors.
enum class MessageLevel { Information, Warning, Critical };

using MessageHook = std::function<void(QWidget* parent, const QString& text)>;

// Replaces the hook (an empty one restores the message box); returns the old.
MessageHook SetMessageHook(MessageHook hook);
void ShowMessage(QWidget* parent, const QString& text, MessageLevel level = MessageLevel::Information);

// A yes/no question before something that cannot be taken back; tests answer
// it through the hook.
using ConfirmHook = std::function<bool(QWidget* parent, const QString& text)>;
ConfirmHook SetConfirmHook(ConfirmHook hook);
bool AskConfirm(QWidget* parent, const QString& text);

}  // namespace korvato
