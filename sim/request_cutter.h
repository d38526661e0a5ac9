#pragma once
// Cuts the byte stream of the serial line into requests. Requests differ
// from replies: the instrument-specific codes carry their length in their own
// fields, so the desktop's reply recogniser is no use here.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "link/bytes.h"

namespace korvato::sim {

// Length of the request starting at data[0] (CRC not checked): > 0 when
// known, 0 when more bytes are needed to tell, -1 when no request starts here.
int RequestLength(const uint8_t* data, size_t available);

class RequestCutter {
 public:
  void Feed(const uint8_t* data, size_t length);
  // The next complete request with a good CRC; garbage before it is skipped
  // a byte at a time so the cutter finds the next frame boundary.
  std::optional<Bytes> Next();
  // After a silence on the line the bytes held cannot become the request
  // they seemed to start: drop the first byte so Next() looks further on.
  void SkipByte() {
    if (!buffer_.empty()) buffer_.erase(buffer_.begin());
  }
  bool Pending() const { return !buffer_.empty(); }

 private:
  Bytes buffer_;
};

}  // namespace korvato::sim
