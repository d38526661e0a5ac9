#pragma once
// CRC-16/MODBUS (reflected 0xA001, init 0xFFFF, no final XOR). Frames carry
// it low byte first.
#include <cstddef>
#include <cstdint>

#include "bytes.h"

namespace korvato {

uint16_t Crc16Modbus(const uint8_t* data, size_t length);

// True when the CRC over the frame including its own two CRC bytes is 0.
bool CheckFrame(const uint8_t* data, size_t length);

// Appends the CRC of everything in `frame` from byte `from` on.
void AppendCrc(Bytes& frame, size_t from = 0);

}  // namespace korvato
