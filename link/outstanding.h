#pragma once
// The record of the last request sent: the decoder reads replies by it and
// the worker waits on its reply flag. Lives on the link thread only.
#include <array>
#include <cstdint>
#include <vector>

#include "limits.h"

namespace korvato {

struct OutstandingRequest {
  uint16_t start = 0;   // register or coil address of the last request
  uint16_t single = 0;  // value of the last single-register write
  uint16_t count = 0;   // registers or coils of the last read or multiple write
  std::array<uint16_t, kMailboxValues> values{};
  uint8_t replyFlag = 0;
  uint8_t function = 0;       // function code of the last request sent
  bool exception = false;     // an exception reply answered it,
  uint8_t exceptionCode = 0;  // with this code
  // Set by the worker for a request whose caller waits for its data: the
  // answering frame is kept in `reply`.
  bool keepReply = false;
  std::vector<uint8_t> reply;
};

}  // namespace korvato
