#pragma once
// Waiting for a UDP reply the fast way: right after a request goes out, the
// link thread polls the socket without blocking for a short, bounded time and handles the reply inline, before it would
// go to sleep in the event loop. Only while recent round trips were shorter than the bound, so a slow instrument or a
// WiFi link costs no CPU; an idle link never spins.
#include <QHostAddress>
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace korvato {

// When to spin: the round trips seen lately, against the bound.
class SpinPolicy {
 public:
  static constexpr int64_t kCapNs = 100'000;

  // A reply came `ns` after its request.
  void NoteRoundTrip(int64_t ns) { averageNs_ = averageNs_ == 0 ? ns : (averageNs_ * 7 + ns) / 8; }
  // A spin ran to its bound without a reply: counts as a round trip of twice
  // the bound, so a peer that is slow now soon stops the spinning, while one
  // late reply among fast ones does not.
  void NoteMiss() { NoteRoundTrip(2 * kCapNs); }
  bool ShouldSpin() const { return averageNs_ < kCapNs; }
  int64_t averageNs() const { return averageNs_; }

 private:
  int64_t averageNs_ = 0;  // none yet: try
};

// The UDP socket's own descriptor for the hot path, next to QUdpSocket,
// which keeps the event-loop path. Both read the same socket, so a datagram
// is taken by whichever looks first.
class DatagramDescriptor {
 public:
  // `fd` < 0: not available on this platform or socket; every call fails.
  void Attach(intptr_t fd) { fd_ = fd; }
  bool attached() const { return fd_ >= 0; }
  // Sends to the IPv4 address and port; false when it could not.
  bool SendTo(const uint8_t* data, size_t length, uint32_t ipv4, uint16_t port);
  // One waiting datagram, without blocking: its length (or -1 when none
  // waits) and the sender's IPv4 address (and port).
  ptrdiff_t TryReceive(uint8_t* into, size_t capacity, QHostAddress& from, quint16* port = nullptr);

 private:
  intptr_t fd_ = -1;
};

}  // namespace korvato
