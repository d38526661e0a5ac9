#pragma once
// Reply frames of the instrument, each complete with its CRC.
#include <cstdint>
#include <span>
#include <vector>

#include "link/bytes.h"

namespace korvato::sim::reply {

// 01 fn N data: N is the low 8 bits of the byte count, as the desktop expects
// for page and calibration reads.
Bytes ReadRegisters(uint8_t fn, std::span<const uint16_t> values);
Bytes Coils(uint8_t fn, const std::vector<bool>& levels);
// The first `length` bytes of the request, with a fresh CRC.
Bytes Echo(const Bytes& request, size_t length);
Bytes Exception(uint8_t fn, uint8_t code);
// 01 64 kind result 00 offset 00 00 00 00: 16 bytes.
Bytes BlockWrite(uint16_t kind, uint8_t result, uint32_t offset);
// 01 65 00 00: 6 bytes.
Bytes LuaCommand();
// 01 66 status address count 00 data.
Bytes MemoryRead(uint32_t address, std::span<const uint8_t> data);

}  // namespace korvato::sim::reply
