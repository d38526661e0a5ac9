#pragma once
// What the protocol core needs of the outside world: a way to put bytes on
// the wire and a 32-bit millisecond clock. Tests supply fakes.
#include <cstddef>
#include <cstdint>

namespace korvato {

class Transport {
 public:
  virtual ~Transport() = default;
  // Unicast on the chosen interface (serial or UDP to the instrument address).
  virtual void SendFrame(const uint8_t* data, size_t length) = 0;
  // Always UDP, to the broadcast address.
  virtual void BroadcastFrame(const uint8_t* data, size_t length) = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t NowMs() = 0;  // wraps at 2^32
};

// Elapsed milliseconds on the wrapping 32-bit tick count.
inline uint32_t Elapsed(uint32_t now, uint32_t stamp) { return now - stamp; }

}  // namespace korvato
