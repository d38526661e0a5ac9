#include "crc.h"

#include <array>
#include <cstring>

namespace korvato {
namespace {

// Slicing-by-8 tables: table[0] is the classic byte table, table[k] advances
// a byte that sits k positions further back.
using Tables = std::array<std::array<uint16_t, 256>, 8>;

constexpr Tables MakeTables() {
  Tables t{};
  for (unsigned i = 0; i < 256; ++i) {
    uint16_t c = uint16_t(i);
    for (int b = 0; b < 8; ++b) c = (c & 1) ? uint16_t((c >> 1) ^ 0xA001) : uint16_t(c >> 1);
    t[0][i] = c;
  }
  for (unsigned i = 0; i < 256; ++i)
    for (int k = 1; k < 8; ++k) t[k][i] = uint16_t((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
  return t;
}

constexpr Tables kTables = MakeTables();

}  // namespace

uint16_t Crc16Modbus(const uint8_t* data, size_t length) {
  uint32_t crc = 0xFFFF;
  while (length >= 8) {
    const uint32_t lo = crc ^ (uint32_t(data[0]) | (uint32_t(data[1]) << 8));
    crc = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][data[2]] ^ kTables[4][data[3]] ^
          kTables[3][data[4]] ^ kTables[2][data[5]] ^ kTables[1][data[6]] ^ kTables[0][data[7]];
    data += 8;
    length -= 8;
  }
  while (length--) crc = (crc >> 8) ^ kTables[0][(crc ^ *data++) & 0xFF];
  return uint16_t(crc);
}

bool CheckFrame(const uint8_t* data, size_t length) { return length >= 2 && Crc16Modbus(data, length) == 0; }

void AppendCrc(Bytes& frame, size_t from) {
  const uint16_t crc =
      frame.size() > from ? Crc16Modbus(frame.data() + from, frame.size() - from) : Crc16Modbus(nullptr, 0);
  frame.push_back(uint8_t(crc));
  frame.push_back(uint8_t(crc >> 8));
}

}  // namespace korvato
