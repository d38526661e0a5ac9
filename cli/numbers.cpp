#include "numbers.h"

#include <charconv>
#include <string>

namespace korvato::cli {

std::optional<uint64_t> parseUnsigned(std::string_view t) {
  int base = 10;
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    t.remove_prefix(2);
    base = 16;
  }
  if (t.empty()) return std::nullopt;
  uint64_t v = 0;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, base);
  if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return v;
}

std::optional<uint16_t> parseWord(std::string_view t) {
  if (!t.empty() && t[0] == '-') {
    const auto v = parseUnsigned(t.substr(1));
    if (!v || *v == 0 || *v > 32768) return std::nullopt;
    return uint16_t(65536 - *v);
  }
  const auto v = parseUnsigned(t);
  if (!v || *v > 0xFFFF) return std::nullopt;
  return uint16_t(*v);
}

std::optional<uint64_t> parseSize(std::string_view t) {
  uint64_t unit = 1;
  if (!t.empty()) {
    const char c = t.back();
    if (c == 'k' || c == 'K') unit = 1024;
    if (c == 'm' || c == 'M') unit = 1024 * 1024;
    if (unit != 1) t.remove_suffix(1);
  }
  const auto v = parseUnsigned(t);
  if (!v || *v > (uint64_t(1) << 40)) return std::nullopt;
  return *v * unit;
}

}  // namespace korvato::cli
