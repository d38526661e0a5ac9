#pragma once
// IPv4 addresses as text, the one reading and writing of them: four decimal
// parts of one to three digits, 0 … 255, between three dots, and nothing
// else (no spaces, signs, hexadecimal, octal or short forms such as
// "127.1"). A leading zero is read as decimal ("010" is 10). Header only and
// free of Qt, so the print relay, which holds a capability, links nothing.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvato {

using Ipv4Bytes = std::array<uint8_t, 4>;

inline std::optional<Ipv4Bytes> ParseIpv4(std::string_view text) {
  Ipv4Bytes out{};
  size_t at = 0;
  for (size_t part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at >= text.size() || text[at] != '.') return std::nullopt;
      ++at;
    }
    unsigned value = 0;
    size_t digits = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 4; ++at, ++digits)
      value = value * 10 + unsigned(text[at] - '0');
    if (digits == 0 || digits > 3 || value > 255) return std::nullopt;
    out[part] = uint8_t(value);
  }
  if (at != text.size()) return std::nullopt;
  return out;
}

// Host order: the first part in the top byte.
inline uint32_t Ipv4Value(const Ipv4Bytes& b) {
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}
inline std::optional<uint32_t> ParseIpv4Value(std::string_view text) {
  const auto b = ParseIpv4(text);
  return b ? std::optional<uint32_t>(Ipv4Value(*b)) : std::nullopt;
}

inline std::string FormatIpv4(const Ipv4Bytes& b) {
  std::string s;
  for (size_t i = 0; i < 4; ++i) s += (i ? "." : "") + std::to_string(b[i]);
  return s;
}
inline std::string FormatIpv4(uint32_t value) {
  return FormatIpv4(Ipv4Bytes{uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)});
}

}  // namespace korvato
