#pragma once
// Identity and network block of one simulated instrument: the 21 registers
// from NET_CPU_ID that a search reads and a network write changes.
#include <array>
#include <cstdint>

#include "link/frame.h"

namespace korvato::sim {

inline constexpr int kIdentityRegisters = 21;

class Identity {
 public:
  // Instrument `index` of a run; `ip` and `port` are where it is reached.
  Identity(int index, uint32_t ip, uint16_t port);

  MacPrefix Mac() const;
  bool Matches(const MacPrefix& prefix) const;  // its MAC, or every instrument
  uint16_t Get(uint16_t reg) const { return regs_[reg - kFirst]; }
  // Only the network part (NET_LOCAL_IP ... NET_SYS_PORT) is writable.
  static bool Writable(uint16_t reg);
  void Set(uint16_t reg, uint16_t v) { regs_[reg - kFirst] = v; }
  void BumpFirmwareVersion();

  static constexpr uint16_t kFirst = 0xFF00;
  static constexpr uint16_t kLast = kFirst + kIdentityRegisters - 1;

 private:
  std::array<uint16_t, kIdentityRegisters> regs_{};
};

}  // namespace korvato::sim
