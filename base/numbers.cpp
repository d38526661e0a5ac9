/*
 * Turns typed text into numbers with no state kept between calls. The string_view readers rest on
 * ParseUnsigned, which ignores the locale, and add their own range, sign or suffix around it. The
 * QString readers use Qt's conversions, with StrictInt behind TolerantInt and StrictFloat as the
 * second try of LocaleFloat. IsNumberText converts nothing and only checks the form.
 */
#include "base/numbers.h"

#include <charconv>
#include <cmath>

namespace korvato {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// A bare "0x" is no prefix: it is then read as decimal, stops at the x and is refused.
bool IsHexPrefix(std::string_view s) { return s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'); }

std::size_t CountWhile(std::string_view s, std::size_t i, bool (*pred)(char)) {
  std::size_t n = 0;
  while (i + n < s.size() && pred(s[i + n])) ++n;
  return n;
}

}  // namespace

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::optional<uint64_t> ParseUnsigned(std::string_view t) {
  int base = 10;
  if (IsHexPrefix(t)) {
    t.remove_prefix(2);
    base = 16;
  }
  if (t.empty()) return std::nullopt;
  uint64_t v = 0;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, base);
  // from_chars takes no sign for an unsigned type and reports overflow in ec; the end check
  // refuses a tail, as in "12a".
  if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return v;
}

std::optional<uint16_t> ParseWord(std::string_view t) {
  if (!t.empty() && t[0] == '-') {
    const auto v = ParseUnsigned(t.substr(1));
    if (!v || *v == 0 || *v > 32768) return std::nullopt;
    // Two's complement: "-1" gives 65535 and "-32768" gives 32768. "-0" was refused above.
    return uint16_t(65536 - *v);
  }
  const auto v = ParseUnsigned(t);
  if (!v || *v > 0xFFFF) return std::nullopt;
  return uint16_t(*v);
}

std::optional<uint64_t> ParseSize(std::string_view t) {
  uint64_t unit = 1;
  if (!t.empty()) {
    const char c = t.back();
    if (c == 'k' || c == 'K') unit = 1024;
    if (c == 'm' || c == 'M') unit = 1024 * 1024;
    if (unit != 1) t.remove_suffix(1);
  }
  const auto v = ParseUnsigned(t);
  // The cap keeps the product in range: 2^40 with M is 2^60, which fits 64 bits. A lone "K" is
  // empty by now and already refused.
  if (!v || *v > (uint64_t(1) << 40)) return std::nullopt;
  return *v * unit;
}

std::optional<uint32_t> ParseAddress(std::string_view text) {
  const auto v = ParseUnsigned(Trimmed(text));
  if (!v || *v > 0xFFFFFFFFu) return std::nullopt;
  return uint32_t(*v);
}

bool IsNumberText(std::string_view text) {
  std::string_view s = Trimmed(text);
  if (!s.empty() && s[0] == '-') s.remove_prefix(1);
  if (IsHexPrefix(s)) return CountWhile(s, 2, IsHexDigit) == s.size() - 2;
  std::size_t i = CountWhile(s, 0, IsDigit);
  std::size_t digits = i;
  // Digits on either side of the point will do: ".5" and "5." pass, "." alone leaves digits at 0
  // and fails.
  if (i < s.size() && s[i] == '.') {
    const std::size_t frac = CountWhile(s, i + 1, IsDigit);
    digits += frac;
    i += 1 + frac;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t exp = CountWhile(s, i, IsDigit);
    if (exp == 0) return false;
    i += exp;
  }
  return i == s.size();
}

std::optional<int> StrictInt(const QString& text, int lo, int hi) {
  bool ok = false;
  const qlonglong v = text.trimmed().toLongLong(&ok, 10);
  // Compared as 64 bits before narrowing, so 4294967296 is refused and does not wrap to 0.
  if (!ok || v < lo || v > hi) return std::nullopt;
  return int(v);
}

// The 0 for a refused text is returned even when it lies outside [lo, hi].
int TolerantInt(const QString& text, int lo, int hi) { return StrictInt(text, lo, hi).value_or(0); }

std::optional<double> StrictFloat(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<double> LocaleFloat(const QString& text, const QLocale& locale) {
  QLocale strict = locale;
  // Where the point groups digits, "1.260" must not become 1260: it is rejected here, and
  // StrictFloat then reads 1.26.
  strict.setNumberOptions(QLocale::RejectGroupSeparator);
  bool ok = false;
  double v = strict.toDouble(text.trimmed(), &ok);
  if (!ok) return StrictFloat(text);
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace korvato
