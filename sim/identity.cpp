/*
 * Holds the identity and network registers of one instrument, derived from its index and the run's
 * base address, so that instruments of one run can be told apart.
 */
#include "identity.h"

#include <algorithm>

#include "link/registers.h"

namespace korvato::sim {
namespace {

constexpr uint16_t kHardwareVersion = 0x0102;
constexpr uint16_t kFirmwareVersion = 0x0215;

}  // namespace

Identity::Identity(int index, uint32_t ip, uint16_t port) {
  // A 32-bit value takes two registers, high word first.
  auto set32 = [this](uint16_t reg, uint32_t v) {
    Set(reg, uint16_t(v >> 16));
    Set(uint16_t(reg + 1), uint16_t(v));
  };
  // CPU id: a fixed lot/wafer part and the instrument number.
  Set(NET_CPU_ID + 0, 0x4B56);
  Set(NET_CPU_ID + 1, 0x5349);
  Set(NET_CPU_ID + 2, 0x4D30);
  Set(NET_CPU_ID + 3, 0x0031);
  // The index is spread over two words: 65537 gives 0x1001 and 0x0001.
  Set(NET_CPU_ID + 4, uint16_t(0x1000 + (index >> 16)));
  Set(NET_CPU_ID + 5, uint16_t(index));
  Set(NET_HARD_VER, kHardwareVersion);
  Set(NET_SOFT_VER, kFirmwareVersion);
  // Locally administered MACs: 02 4B 56 00 hi lo with hi lo = index + 1.
  const uint16_t n = uint16_t(index + 1);
  Set(NET_MAC + 0, 0x024B);
  Set(NET_MAC + 1, 0x5600);
  Set(NET_MAC + 2, n);
  // Instruments sit at consecutive addresses, counted up from the base.
  set32(NET_LOCAL_IP, ip + uint32_t(index));
  set32(NET_MASK, 0xFFFFFF00);
  // The gateway is host 254 of the base address's /24 network, in line with the mask above.
  set32(NET_GATEWAY, (ip & 0xFFFFFF00) | 0xFE);
  Set(NET_LOCAL_PORT, port);
  set32(NET_SYS_IP, ip);
  Set(NET_SYS_PORT, 30011);
}

// Unpacks each register high byte first, so index 0 gives 02 4B 56 00 00 01.
MacPrefix Identity::Mac() const {
  MacPrefix m{};
  for (int i = 0; i < 3; ++i) {
    uint16_t w = Get(uint16_t(NET_MAC + i));
    m[2 * i] = uint8_t(w >> 8);
    m[2 * i + 1] = uint8_t(w);
  }
  return m;
}

bool Identity::Matches(const MacPrefix& prefix) const { return prefix == kEveryInstrument || prefix == Mac(); }

bool Identity::Writable(uint16_t reg) { return reg >= NET_LOCAL_IP && reg <= NET_SYS_PORT; }

void Identity::BumpFirmwareVersion() { Set(NET_SOFT_VER, uint16_t(Get(NET_SOFT_VER) + 1)); }

}  // namespace korvato::sim
