/*
 * Translates register and coil names or numbers into addresses, and register addresses back into
 * names. Names go before numbers; the numbered GPIO names are computed from a base address plus
 * one digit, so they need no table entry each.
 */
#include "register_names.h"

#include <algorithm>
#include <cctype>

#include "base/numbers.h"
#include "link/registers.h"

namespace korvato::cli {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // toupper() is undefined for negative values, which a plain char may hold; hence the
           // cast.
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// "D3" style suffix of the per-line names: the line number 0 … 9.
std::optional<uint16_t> LineAfter(std::string_view text, std::string_view prefix) {
  // Exactly one character may follow the prefix: "GPIO_DIR_D3" gives 3, "GPIO_DIR_D12" gives
  // nothing.
  if (text.size() != prefix.size() + 1 || !SameName(text.substr(0, prefix.size()), prefix)) return std::nullopt;
  const char c = text.back();
  if (c < '0' || c > '9') return std::nullopt;
  return uint16_t(c - '0');
}

}  // namespace

std::optional<uint16_t> ParseRegister(std::string_view text) {
  for (const RegisterEntry& r : kRegisterTable)
    if (SameName(text, r.name)) return r.address;
  if (const auto line = LineAfter(text, "GPIO_DIR_D")) return uint16_t(GPIO_DIR_D0 + *line);
  // A leading minus is refused here, whatever ParseWord() makes of it.
  return ParseWord(text).has_value() && text[0] != '-' ? ParseWord(text) : std::nullopt;
}

RegisterInfo RegisterInfoAt(uint16_t address) {
  if (const RegisterEntry* r = RegisterStartingAt(address)) return {std::string(r->name), r->kind};
  if (address >= GPIO_DIR_D0 && address < GPIO_DIR_D0 + kGpioLines)
    return {"GPIO_DIR_D" + std::to_string(address - GPIO_DIR_D0), RegisterKind::Word};
  return {};
}

std::optional<uint16_t> ParseCoil(std::string_view text) {
  if (const auto line = LineAfter(text, "GPIO_OUT_D")) return uint16_t(GPIO_OUT_D0 + *line);
  if (const auto line = LineAfter(text, "D")) return uint16_t(GPIO_OUT_D0 + *line);
  // A bare number is the coil address itself, with no base added; above 0xFFFF it is refused, not
  // cut to 16 bits.
  const auto v = ParseUnsigned(text);
  if (!v || *v > 0xFFFF) return std::nullopt;
  return uint16_t(*v);
}

}  // namespace korvato::cli
