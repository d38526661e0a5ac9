#pragma once
// Big-endian field access for frames; floats travel as their IEEE-754 bits.
#include <bit>
#include <cstdint>
#include <vector>

namespace korvato {

using Bytes = std::vector<uint8_t>;

inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t GetU32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline float GetFloat(const uint8_t* p) { return std::bit_cast<float>(GetU32(p)); }

inline void PutU16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
inline void PutU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

inline void AppendU16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
inline void AppendU32(Bytes& b, uint32_t v) {
  AppendU16(b, uint16_t(v >> 16));
  AppendU16(b, uint16_t(v));
}
inline void AppendFloat(Bytes& b, float f) { AppendU32(b, std::bit_cast<uint32_t>(f)); }

}  // namespace korvato
