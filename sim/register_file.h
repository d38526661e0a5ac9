#pragma once
// The 64 K holding registers as plain storage, with float and u32 access
// (two registers, high word first).
#include <array>
#include <bit>
#include <cstdint>

namespace korvato::sim {

class RegisterFile {
 public:
  uint16_t Get(uint16_t reg) const { return regs_[reg]; }
  void Set(uint16_t reg, uint16_t v) { regs_[reg] = v; }
  uint32_t GetU32(uint16_t reg) const { return (uint32_t(regs_[reg]) << 16) | regs_[uint16_t(reg + 1)]; }
  void SetU32(uint16_t reg, uint32_t v) {
    regs_[reg] = uint16_t(v >> 16);
    regs_[uint16_t(reg + 1)] = uint16_t(v);
  }
  float GetFloat(uint16_t reg) const { return std::bit_cast<float>(GetU32(reg)); }
  void SetFloat(uint16_t reg, float f) { SetU32(reg, std::bit_cast<uint32_t>(f)); }
  int16_t GetI16(uint16_t reg) const { return int16_t(regs_[reg]); }

 private:
  std::array<uint16_t, 65536> regs_{};
};

}  // namespace korvato::sim
