#pragma once
// The receive path: bytes from the active interface gather in one
// accumulation buffer and are cut into frames; serial text that arrives while
// UDP is the interface gathers in the print buffer and leaves line by line.
#include <array>
#include <cstdint>

#include "decoder.h"
#include "limits.h"
#include "sink.h"

namespace korvato {

class ReceivePath {
 public:
  ReceivePath(Decoder& decoder, OutstandingRequest& record, LinkSink& sink)
      : decoder_(decoder), record_(record), sink_(sink) {}

  // One read from the interface: a read of 1 … 16 383 bytes is appended (what
  // would pass the buffer's end is lost) and parsed; a larger one is dropped.
  void OnReceived(const uint8_t* data, size_t n);
  void ParseReceived();
  size_t buffered() const { return fill_; }
  const uint8_t* buffer() const { return acc_.data(); }

  // Serial text while UDP is the interface.
  void OnPrintText(const uint8_t* data, size_t n);
  void AppendPrintText();

 private:
  void ParseBroadcastRecords();
  size_t LongReadReplyLength() const;
  bool DamagedAnswer(const uint8_t* head);

  Decoder& decoder_;
  OutstandingRequest& record_;
  LinkSink& sink_;
  std::array<uint8_t, kAccumulationBuffer> acc_{};
  size_t fill_ = 0;
  std::array<uint8_t, kPrintBuffer> print_{};
  size_t printFill_ = 0;
};

}  // namespace korvato
