/*
 * Judges and converts number text character by character, after trimming and with one shared hex
 * prefix test. isNumberText looks only at the form, while parseAddress also computes the value and
 * bounds it to 32 bits.
 */
#include "programmer/number_text.h"

#include <cctype>

namespace korvato {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// A bare 0x is too short to count as a prefix; it is then read as decimal and fails at the x.
bool isHexPrefix(std::string_view s) { return s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'); }

std::size_t countWhile(std::string_view s, std::size_t i, bool (*pred)(char)) {
  std::size_t n = 0;
  while (i + n < s.size() && pred(s[i + n])) ++n;
  return n;
}

}  // namespace

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool isNumberText(std::string_view text) {
  std::string_view s = trimmed(text);
  if (!s.empty() && s[0] == '-') s.remove_prefix(1);
  if (isHexPrefix(s)) return countWhile(s, 2, isHexDigit) == s.size() - 2;
  std::size_t i = countWhile(s, 0, isDigit);
  // Digits on both sides of the dot are added up, so 5. and .5 pass but a lone dot does not.
  std::size_t digits = i;
  if (i < s.size() && s[i] == '.') {
    const std::size_t frac = countWhile(s, i + 1, isDigit);
    digits += frac;
    i += 1 + frac;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t exp = countWhile(s, i, isDigit);
    if (exp == 0) return false;
    i += exp;
  }
  // Anything left over fails: for 12ab the scan stops at 2 of 4 characters.
  return i == s.size();
}

std::optional<uint32_t> parseAddress(std::string_view text) {
  std::string_view s = trimmed(text);
  const bool hex = isHexPrefix(s);
  if (hex) s.remove_prefix(2);
  if (s.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : s) {
    unsigned digit;
    if (isDigit(c))
      digit = unsigned(c - '0');
    else if (hex && isHexDigit(c))
      digit = unsigned(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    else
      return std::nullopt;
    value = value * (hex ? 16 : 10) + digit;
    // Testing after each digit keeps the 64-bit value from overflowing: 0x100000000 is refused at
    // its ninth digit.
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return uint32_t(value);
}

}  // namespace korvato
