#pragma once
// The output box MemoLuaOut as the console fills it: what the instrument
// prints goes through the receive buffer and the appender
// (console_output.h); the application's own lines are added whole. The
// model keeps only the line that can still change; the box keeps the rest.
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <vector>

#include "lua/console_output.h"

class QPlainTextEdit;

namespace korvato {

class LuaOutputView {
 public:
  explicit LuaOutputView(QPlainTextEdit* box);

  // One datagram from the print port, or one line of the serial print path
  // with its line end; code page 936.
  void Receive(QByteArrayView cp936);
  // A line of the application's own.
  void AddLine(const QString& text);
  // "清屏": the box and the receive buffer; the line state stays.
  void Clear();
  // Every line that begins from now on starts with what `stamp` gives (the
  // time of day); a null function: no stamp.
  void SetStamp(std::function<QString()> stamp) { stamp_ = std::move(stamp); }
  // Lines cut from the top to keep the box within its cap, since "清屏"; the
  // box's first line then says how many.
  int TrimmedLines() const { return trimmed_; }

 private:
  // The box from model line `from` on shows the model again.
  void Show(std::size_t from);
  QString Stamp() const { return stamp_ ? stamp_() : QString(); }
  // Drops the oldest lines once the box holds more than its cap.
  void Trim();

  QPlainTextEdit* box_;
  LuaOutputBox model_;
  LuaReceiveBuffer buffer_;
  int base_ = 0;   // box lines before the model's first
  int shown_ = 0;  // lines in the box
  std::function<QString()> stamp_;
  std::vector<QString> stamps_;  // each model line's stamp
  int trimmed_ = 0;
  bool marked_ = false;  // the box's first line counts the trimmed ones
};

}  // namespace korvato
