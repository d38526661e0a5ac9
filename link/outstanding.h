#pragma once
// The record of the last request sent: the decoder reads replies by it and
// the worker waits on its reply flag. Lives on the link thread only.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "limits.h"
#include "reply_match.h"

namespace korvato {

struct OutstandingRequest {
  uint16_t start = 0;   // register or coil address of the last request
  uint16_t single = 0;  // value of the last single-register write
  uint16_t count = 0;   // registers or coils of the last read or multiple write
  std::array<uint16_t, kMailboxValues> values{};
  uint8_t replyFlag = 0;
  // Its answer came but failed the CRC (a long read's head and length
  // matched): the request may be asked again at once.
  bool damaged = false;
  uint8_t function = 0;       // function code of the last request sent
  bool exception = false;     // an exception reply answered it,
  uint8_t exceptionCode = 0;  // with this code
  // Set by the worker for a request whose caller waits for its data: the
  // answering frame is kept in `reply`.
  bool keepReply = false;
  std::vector<uint8_t> reply;
  // What its answer must echo; every sender sets it, the receive path and
  // the decoder check each frame against it.
  ReplyExpectation expect;
  // Frames that were not the awaited answer, and why the last one was not.
  uint64_t dropped = 0;
  std::string lastDrop;
  void Drop(const ReplyMismatch& why) {
    ++dropped;
    lastDrop = Describe(why);
  }
};

}  // namespace korvato
