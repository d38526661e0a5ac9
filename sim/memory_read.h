#pragma once
// The target memory that read-back (0x66) sees: an image file at a base
// address, erased flash (FF) around it; without an image a pattern that
// depends only on the address, so a test can predict every byte.
#include <cstdint>
#include <string>

#include "link/bytes.h"

namespace korvato::sim {

inline constexpr uint32_t kMaxMemoryRead = 4096;

class TargetMemory {
 public:
  // Empty path: the pattern. False when the image cannot be read.
  bool Load(const std::string& path, uint32_t base);
  uint8_t At(uint32_t address) const;
  static uint8_t Pattern(uint32_t address) {
    return uint8_t(address ^ (address >> 8) ^ (address >> 16) ^ (address >> 24));
  }

 private:
  bool hasImage_ = false;
  uint32_t base_ = 0;
  Bytes image_;
};

}  // namespace korvato::sim
