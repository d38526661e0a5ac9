#pragma once
// The output box MemoLuaOut as the console fills it: what the instrument
// prints goes through the receive buffer and the appender
// (console_output.h); the application's own lines are added whole. The
// model keeps only the line that can still change; the box keeps the rest.
#include <QByteArrayView>
#include <QString>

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

 private:
  // The box from model line `from` on shows the model again.
  void Show(std::size_t from);

  QPlainTextEdit* box_;
  LuaOutputBox model_;
  LuaReceiveBuffer buffer_;
  int base_ = 0;   // box lines before the model's first
  int shown_ = 0;  // lines in the box
};

}  // namespace korvato
