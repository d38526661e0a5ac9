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
  // Drops a partial request, called after a silence on the line.
  void Clear() { buffer_.clear(); }
  bool Pending() const { return !buffer_.empty(); }

 private:
  Bytes buffer_;
};

}  // namespace korvato::sim
