/*
 * Turns plain key presses on one page into signals that its owner connects to actions. An
 * application-wide event filter sees each key before the widget it is meant for, drops out unless
 * that widget belongs to the visible page and takes no text, and then handles the key in two
 * passes. ShortcutOverride claims it, and the KeyPress that follows emits the signal.
 */
#include "scope_keys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace korvato {
namespace {

// A widget that takes typing, where the keys are the user's text.
bool IsEditing(const QWidget* w) {
  if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
      qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w))
    return true;
  const auto* combo = qobject_cast<const QComboBox*>(w);
  // A fixed list does not count as typing, so the arrows drive the scope even while such a box has
  // the focus.
  return combo && combo->isEditable();
}

}  // namespace

ScopeKeys::ScopeKeys(QWidget* page) : QObject(page), page_(page) {
  page->setFocusPolicy(Qt::StrongFocus);
  qApp->installEventFilter(this);
}

bool ScopeKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  // isAncestorOf stops at window borders, so an open popup or dialog keeps its keys.
  if (!w || !page_->isVisible() || (w != page_ && !page_->isAncestorOf(w)) || IsEditing(w)) return false;
  auto* e = static_cast<QKeyEvent*>(event);
  // Ctrl, Alt and Meta combinations pass through, so Ctrl+S stays a shortcut; keypad digits and
  // Shift+S still count.
  if (e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) return false;
  const int key = e->key();
  const bool ours = key == Qt::Key_Space || key == Qt::Key_S || key == Qt::Key_Left || key == Qt::Key_Right ||
                    key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_1 || key == Qt::Key_2;
  if (!ours) return false;
  // Claimed before shortcuts and the focused control see it.
  if (event->type() == QEvent::ShortcutOverride) {
    e->accept();
    return true;
  }
  // A held Space would toggle run and stop repeatedly; the repeat is swallowed, while held arrows
  // keep stepping.
  if (e->isAutoRepeat() && (key == Qt::Key_Space || key == Qt::Key_S)) return true;
  switch (key) {
    case Qt::Key_Space: emit runStop(); break;
    case Qt::Key_S: emit single(); break;
    case Qt::Key_Left: emit timeBase(-1); break;
    case Qt::Key_Right: emit timeBase(1); break;
    case Qt::Key_Up: emit range(1); break;
    case Qt::Key_Down: emit range(-1); break;
    case Qt::Key_1: emit channel(0); break;
    case Qt::Key_2: emit channel(1); break;
    default: break;
  }
  return true;
}

QMenu* ScopeKeys::AddHelpMenu(QMenu* help) {
  QMenu* menu = help->addMenu(tr("示波器按键"));
  menu->setObjectName(QStringLiteral("MenuScopeKeys"));
  const QString lines[] = {tr("空格\t运行/停止"), tr("S\t单次采集"), tr("←/→\t时基"), tr("↑/↓\t所选通道的量程"),
                           tr("1/2\t选择通道")};
  // The text after the tab lands in the menu's shortcut column without binding a real shortcut.
  for (const QString& line : lines) menu->addAction(line)->setEnabled(false);
  return menu;
}

}  // namespace korvato
