/*
 * Collects serial bytes and cuts out requests by predicted length and CRC. Feed appends; Next is
 * called until it returns nothing, since one read may hold several requests.
 */
#include "request_cutter.h"

#include "link/crc.h"
#include "link/frame.h"
#include "link/limits.h"
#include "link/registers.h"

namespace korvato::sim {

int RequestLength(const uint8_t* d, size_t n) {
  if (n < 2) return 0;
  if (d[0] != kSlaveAddress) return -1;
  switch (d[1]) {
    case kFnReadCoils:
    case kFnReadDiscrete:
    case kFnReadRegisters:
    case kFnReadInputs:
    case kFnWriteCoil:
    case kFnWriteRegister:
      return 8;
    case kFnWriteRegisters: {
      if (n < 6) return 0;
      unsigned q = GetU16(d + 4);
      // Nine fixed bytes, CRC included, surround the data: 2 registers make 13.
      return (q == 0 || q > kMaxWriteRegisters) ? -1 : int(9 + 2 * q);
    }
    case kFnWriteCoils: {
      if (n < 6) return 0;
      unsigned q = GetU16(d + 4);
      // Coils are packed eight to a byte, so 10 coils make 11 bytes.
      return (q == 0 || q > kMaxWriteCoils) ? -1 : int(9 + (q + 7) / 8);
    }
    case kFnBlockWrite: {
      if (n < 16) return 0;
      uint32_t len = GetU32(d + 12);
      return len > kMaxBlockData ? -1 : int(18 + len);
    }
    case kFnLuaCommand: {
      if (n < 4) return 0;
      unsigned len = GetU16(d + 2);
      return len > kMaxBlockData ? -1 : int(7 + len);
    }
    case kFnMemoryRead:
      return 14;
    case kFnFileRecord:
      return int(kFileRecordFrame);
    default:
      return -1;
  }
}

void RequestCutter::Feed(const uint8_t* data, size_t length) {
  // A request never comes near this; a flood of garbage must not grow us.
  if (buffer_.size() + length > 2 * kAccumulationBuffer) buffer_.clear();
  buffer_.insert(buffer_.end(), data, data + length);
}

std::optional<Bytes> RequestCutter::Next() {
  size_t skip = 0;
  std::optional<Bytes> found;
  while (skip < buffer_.size()) {
    const uint8_t* p = buffer_.data() + skip;
    size_t avail = buffer_.size() - skip;
    int len = RequestLength(p, avail);
    // A possible request is still incomplete: keep its bytes for the next Feed.
    if (len == 0 || (len > 0 && size_t(len) > avail)) break;
    if (len > 0 && CheckFrame(p, size_t(len))) {
      found = Bytes(p, p + len);
      skip += size_t(len);
      break;
    }
    // A bad CRC or impossible start costs one byte, not the promised length, so a real request
    // inside that span is still found.
    ++skip;
  }
  // Drops the skipped garbage along with the request returned, so neither is examined again.
  buffer_.erase(buffer_.begin(), buffer_.begin() + long(skip));
  return found;
}

}  // namespace korvato::sim
