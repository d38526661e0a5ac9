#pragma once
// Register names as the map names them, for the command line: a register is
// given by name (CH1_VOLT, GPIO_DIR_D3) or by number (12, 0x000C).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "link/registers.h"

namespace korvato::cli {

// One waveform page, the largest read the instrument serves.
inline constexpr uint16_t kMaxReadRegisters = 512;

using korvato::RegisterKind;

struct RegisterInfo {
  std::string name;  // empty when the address has no name
  RegisterKind kind = RegisterKind::Word;
};

// Name (case-insensitive) or number; nullopt when it is neither.
std::optional<uint16_t> ParseRegister(std::string_view text);
RegisterInfo RegisterInfoAt(uint16_t address);

// Coil of a GPIO line: "3", "D3" or "GPIO_OUT_D3".
std::optional<uint16_t> ParseCoil(std::string_view text);

}  // namespace korvato::cli
