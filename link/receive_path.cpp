#include "receive_path.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "crc.h"
#include "frame.h"
#include "registers.h"

namespace korvato {

void ReceivePath::OnReceived(const uint8_t* data, size_t n) {
  if (n == 0 || n >= kReceiveArray) return;
  const size_t take = std::min(n, acc_.size() - fill_);
  std::memcpy(acc_.data() + fill_, data, take);
  fill_ += take;
  ParseReceived();
}

void ReceivePath::ParseReceived() {
  if (fill_ == 0) return;
  if (CheckFrame(acc_.data(), fill_)) {
    decoder_.DispatchFrame(acc_.data(), fill_);
    fill_ = 0;
    return;
  }
  if (fill_ >= kBroadcastRecord && CheckFrame(acc_.data() + kMacPrefix, kSearchReplyFrame)) {
    ParseBroadcastRecords();
    return;
  }
  if (acc_[0] != kSlaveAddress) {
    fill_ = 0;
    return;
  }
  size_t start = 0;
  while (start < fill_) {
    const size_t available = fill_ - start;
    const uint8_t* head = acc_.data() + start;
    // Read replies of more than 255 data bytes carry only the low 8 bits of
    // their byte count; their length comes from the outstanding request, so a
    // page split over several reads is gathered instead of being lost.
    // A read reply of another byte count is no part of it and is cut as
    // any frame is.
    const size_t longRead = LongReadReplyLength();
    if (longRead && available >= 2 && head[1] == kFnReadRegisters) {
      if (available < 3) break;
      if (head[2] == uint8_t(record_.expect.second)) {
        if (available < longRead) break;
        if (CheckFrame(head, longRead)) {
          decoder_.DispatchFrame(head, longRead);
          start += longRead;
          continue;
        }
        if (DamagedAnswer(head)) {
          start += longRead;
          continue;
        }
      }
    }
    const int16_t len = FrameLength(head, available);
    if (len < 0) {
      fill_ = 0;
      return;
    }
    if (len == 0) break;
    decoder_.DispatchFrame(head, size_t(len));
    start += size_t(len);
  }
  // Keep the unfinished tail for the next read. A full buffer that still
  // waits (say for the length of a function code nobody knows) cannot become
  // a frame any more, and every later read would be lost: start afresh.
  std::memmove(acc_.data(), acc_.data() + start, fill_ - start);
  fill_ -= start;
  if (fill_ == acc_.size()) fill_ = 0;
}

// A long read's answer whose CRC fails, while its head still echoes the
// request in flight (address, function code, byte count) and it has the
// length asked for (the caller checked the last two): the request's own answer, damaged on the way. Noted once
// for the request, so the worker can ask again without waiting out its
// time-out; anything else that fails its CRC stays a stranger's.
bool ReceivePath::DamagedAnswer(const uint8_t* head) {
  const ReplyExpectation& e = record_.expect;
  if (!e.waiting || e.search || head[0] != kSlaveAddress) return false;
  record_.expect.waiting = false;
  record_.damaged = true;
  record_.Drop(ReplyMismatch{ReplyMismatch::Crc});
  return true;
}

size_t ReceivePath::LongReadReplyLength() const {
  if (record_.expect.function != kFnReadRegisters) return 0;
  const size_t len = 5 + size_t(record_.expect.second);
  return len > 5 + 255 && len <= kAccumulationBuffer ? len : 0;
}

// Search records count only as search results, and only while a search
// runs (SearchRecord drops them otherwise).
void ReceivePath::ParseBroadcastRecords() {
  const size_t records = fill_ / kBroadcastRecord;
  for (size_t r = 0; r < records; ++r) {
    const uint8_t* f = acc_.data() + r * kBroadcastRecord + kMacPrefix;
    if (!CheckFrame(f, kSearchReplyFrame)) continue;
    if (decoder_.SearchRecord(f, kSearchReplyFrame)) record_.replyFlag = 1;
  }
  fill_ = 0;
}

void ReceivePath::OnPrintText(const uint8_t* data, size_t n) {
  if (n == 0 || n >= kReceiveArray) return;
  const size_t take = std::min(n, print_.size() - printFill_);
  std::memcpy(print_.data() + printFill_, data, take);
  printFill_ += take;
  AppendPrintText();
}

void ReceivePath::AppendPrintText() {
  size_t lineStart = 0;
  for (size_t i = 0; i < printFill_; ++i) {
    if (print_[i] != '\n') continue;
    size_t end = i;
    if (end > lineStart && print_[end - 1] == '\r') --end;  // CR LF ends a line as LF does
    sink_.Event(PrintLine{std::string(reinterpret_cast<const char*>(print_.data() + lineStart), end - lineStart)});
    lineStart = i + 1;
  }
  // A line whose end has not arrived yet waits for the next read instead of
  // being lost; a full buffer without any line feed is shown as one line.
  if (lineStart == 0 && printFill_ == print_.size()) {
    sink_.Event(PrintLine{std::string(reinterpret_cast<const char*>(print_.data()), printFill_)});
    lineStart = printFill_;
  }
  std::memmove(print_.data(), print_.data() + lineStart, printFill_ - lineStart);
  printFill_ -= lineStart;
}

}  // namespace korvato
