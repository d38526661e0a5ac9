#pragma once
// Numbers typed on the command line: decimal or 0x hex, sizes with K/M
// (binary) suffixes, sample rates with K/M (decimal) suffixes.
#include <cstdint>
#include <optional>
#include <string_view>

namespace korvato::cli {

std::optional<uint64_t> parseUnsigned(std::string_view text);
// A register value: 0 … 65535, or -32768 … -1 as its 16-bit pattern.
std::optional<uint16_t> parseWord(std::string_view text);
// "4096", "4K", "1M" (K = 1024).
std::optional<uint64_t> parseSize(std::string_view text);

}  // namespace korvato::cli
