#pragma once
// The command line's words for a Modbus exception code.
#include <cstdint>
#include <string>

namespace korvato::cli {

// "exception 2 (illegal data address)"
std::string ExceptionText(uint8_t code);

}  // namespace korvato::cli
