#pragma once
// Numbers typed into the programmer window's boxes, checked before they go
// into a job script.
#include <cstdint>
#include <optional>
#include <string_view>

namespace korvato {

// The text without spaces and tabs around it.
std::string_view trimmed(std::string_view text);

// True when the trimmed text is a plain Lua numeral, optionally negative:
// decimal (1, 2.5, .5, 1e3) or hexadecimal integer (0x1F). Such a text can
// stand unquoted in a Lua assignment and means that number, nothing more.
bool isNumberText(std::string_view text);

// A target address: hexadecimal with 0x or decimal, 0 … 0xFFFFFFFF.
std::optional<uint32_t> parseAddress(std::string_view text);

}  // namespace korvato
