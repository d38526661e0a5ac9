/*
 * Answers reads of a simulated memory byte by byte, from an image loaded once or, without one,
 * from the address pattern.
 */
#include "memory_read.h"

#include <fstream>
#include <iterator>

namespace korvato::sim {

bool TargetMemory::Load(const std::string& path, uint32_t base) {
  base_ = base;
  hasImage_ = !path.empty();
  if (!hasImage_) return true;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  image_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

uint8_t TargetMemory::At(uint32_t address) const {
  if (!hasImage_) return Pattern(address);
  // With base 0x08000000, address 0x07FFFFFF gives index 0xFFFFFFFF and reads as FF.
  uint32_t i = address - base_;  // wraps below the base: outside the image
  return i < image_.size() ? image_[i] : 0xFF;
}

}  // namespace korvato::sim
