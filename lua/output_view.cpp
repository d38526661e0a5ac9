#include "lua/output_view.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>

#include "lua/page_texts.h"
#include "panels/data_label.h"

namespace korvato {

LuaOutputView::LuaOutputView(QPlainTextEdit* box) : box_(box) {
  // A console: nothing to undo, and no undo stack growing with every print.
  box_->setUndoRedoEnabled(false);
}

void LuaOutputView::Receive(QByteArrayView cp936) {
  const std::size_t size = std::size_t(cp936.size());
  const std::size_t kept = buffer_.Append(reinterpret_cast<const uint8_t*>(cp936.data()), size);
  Show(AppendReceived(model_, buffer_));
  if (kept < size) AddLine(LuaPageText::BytesLost(qsizetype(size - kept), qsizetype(kLuaReceiveBufferSize)));
}

void LuaOutputView::AddLine(const QString& text) {
  // A line of the application's own goes before a printed line still open,
  // and so does its stamp.
  const bool beforeOpen = model_.lineState == kInsideLine && !model_.lines.empty();
  const std::size_t from = korvato::AddLine(model_, text.toStdString());
  if (beforeOpen && stamps_.size() + 1 == model_.lines.size()) stamps_.insert(stamps_.end() - 1, Stamp());
  Show(from);
}

void LuaOutputView::Clear() {
  ClearConsole(model_, buffer_);
  stamps_.clear();
  box_->clear();
  base_ = shown_ = trimmed_ = 0;
  marked_ = false;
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
  while (stamps_.size() < model_.lines.size()) stamps_.push_back(Stamp());
  QStringList lines;
  for (std::size_t i = from; i < model_.lines.size(); ++i)
    lines << ShownOutputLine(stamps_[i] + QString::fromStdString(model_.lines[i]));
  c.movePosition(QTextCursor::End);
  c.insertText((shown_ > 0 ? QStringLiteral("\n") : QString()) + lines.join(QLatin1Char('\n')));
  c.endEditBlock();
  shown_ += int(lines.size());
  Trim();

  // Only the last line can change again.
  const std::size_t done = model_.lines.size() - 1;
  model_.lines.erase(model_.lines.begin(), model_.lines.begin() + std::ptrdiff_t(done));
  stamps_.erase(stamps_.begin(), stamps_.begin() + std::ptrdiff_t(done));
  base_ += int(done);
  if (follow) bar->setValue(bar->maximum());
}

void LuaOutputView::Trim() {
  if (shown_ <= kOutputBoxLines) return;
  // A tenth more than the cap goes at once, so that trimming stays rare;
  // the count of what went takes the first line.
  const int drop = shown_ - kOutputBoxLines + kOutputBoxLines / 10;
  QTextCursor top(box_->document());
  top.setPosition(0);
  top.setPosition(box_->document()->findBlockByNumber(drop).position(), QTextCursor::KeepAnchor);
  top.removeSelectedText();
  trimmed_ += drop - (marked_ ? 1 : 0);
  top.insertText(LuaPageText::LinesTrimmed(trimmed_, kOutputBoxLines) + QLatin1Char('\n'));
  marked_ = true;
  shown_ += 1 - drop;
  base_ += 1 - drop;
}

}  // namespace korvato
