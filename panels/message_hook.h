#pragma once
// Message boxes of the panels go through one hook, so that tests can record
// them instead of blocking on a modal box.
#include <QString>
#include <functional>

class QWidget;

namespace korvato {

using MessageHook = std::function<void(QWidget* parent, const QString& text)>;

// Replaces the hook (an empty one restores the message box); returns the old.
MessageHook SetMessageHook(MessageHook hook);
void ShowMessage(QWidget* parent, const QString& text);

}  // namespace korvato
