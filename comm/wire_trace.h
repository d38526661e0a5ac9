#pragma once
// The frame trace of the programs' -v: one line a frame sent or read,
// "[  0.012345] TX 127.0.0.1:30010 01 03 00 0C 00 02 04 08".
#include <cstddef>
#include <cstdint>
#include <string>

#include "comm/tformtcp.h"

namespace korvato {

std::string WireHex(const uint8_t* p, size_t n);
std::string WireTraceLine(double seconds, const TFormTcp::WireEvent& e);

}  // namespace korvato
