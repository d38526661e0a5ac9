#include "lua/output_view.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>

#include "panels/data_label.h"

namespace korvato {

LuaOutputView::LuaOutputView(QPlainTextEdit* box) : box_(box) {
  // A console: nothing to undo, and no undo stack growing with every print.
  box_->setUndoRedoEnabled(false);
}

void LuaOutputView::Receive(QByteArrayView cp936) {
  Show(receiveDatagram(model_, buffer_, reinterpret_cast<const uint8_t*>(cp936.data()), std::size_t(cp936.size())));
}

void LuaOutputView::AddLine(const QString& text) { Show(addLine(model_, text.toStdString())); }

void LuaOutputView::Clear() {
  clearConsole(model_, buffer_);
  box_->clear();
  base_ = shown_ = 0;
}

void LuaOutputView::Show(std::size_t from) {
  if (from >= model_.lines.size()) return;
  QScrollBar* bar = box_->verticalScrollBar();
  // The box follows the output unless the user scrolled back to read.
  const bool follow = bar->value() == bar->maximum();
  const int first = base_ + int(from);

  QTextCursor c(box_->document());
  c.beginEditBlock();
  if (first < shown_) {
    // From the end of the line before the first changed one to the end.
    c.setPosition(first > 0 ? box_->document()->findBlockByNumber(first).position() - 1 : 0);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    shown_ = first;
  }
  QStringList lines;
  for (std::size_t i = from; i < model_.lines.size(); ++i)
    lines << ShownOutputLine(QString::fromStdString(model_.lines[i]));
  c.movePosition(QTextCursor::End);
  c.insertText((shown_ > 0 ? QStringLiteral("\n") : QString()) + lines.join(QLatin1Char('\n')));
  c.endEditBlock();
  shown_ += int(lines.size());
  if (shown_ > kOutputBoxLines) {
    // A tenth more than the cap goes at once, so that trimming stays rare.
    const int drop = shown_ - kOutputBoxLines + kOutputBoxLines / 10;
    QTextCursor top(box_->document());
    top.setPosition(0);
    top.setPosition(box_->document()->findBlockByNumber(drop).position(), QTextCursor::KeepAnchor);
    top.removeSelectedText();
    shown_ -= drop;
    base_ -= drop;
  }

  // Only the last line can change again.
  const std::size_t done = model_.lines.size() - 1;
  model_.lines.erase(model_.lines.begin(), model_.lines.begin() + std::ptrdiff_t(done));
  base_ += int(done);
  if (follow) bar->setValue(bar->maximum());
}

}  // namespace korvato
