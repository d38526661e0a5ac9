#pragma once
// Numbers typed by a user: into a box of a window, on the command line, into
// an ini or job file. Every read says whether the text was such a number;
// none of them guesses.
#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>

namespace korvato {

// The text without spaces and tabs around it.
std::string_view Trimmed(std::string_view text);

// Decimal, or hexadecimal with 0x; nothing around it.
std::optional<uint64_t> ParseUnsigned(std::string_view text);
// A register value: 0 … 65535, or -32768 … -1 as its 16-bit pattern.
std::optional<uint16_t> ParseWord(std::string_view text);
// "4096", "4K", "1M" (K = 1024), at most 2^40 before the suffix.
std::optional<uint64_t> ParseSize(std::string_view text);
// A target address: decimal or 0x hexadecimal, 0 … 0xFFFFFFFF, spaces around
// allowed.
std::optional<uint32_t> ParseAddress(std::string_view text);

// True when the trimmed text is a plain Lua numeral, optionally negative:
// decimal (1, 2.5, .5, 1e3) or hexadecimal integer (0x1F). Such a text can
// stand unquoted in a Lua assignment and means that number, nothing more.
bool IsNumberText(std::string_view text);

// A whole decimal number within [lo, hi], spaces around allowed. The strict
// read refuses anything else; the tolerant read takes it as 0.
std::optional<int> StrictInt(const QString& text, int lo, int hi);
int TolerantInt(const QString& text, int lo, int hi);
// A finite decimal number ("3.3", "-1e-3"), spaces around allowed.
std::optional<double> StrictFloat(const QString& text);
// The same in the user's locale ("1,26" where the comma is the decimal
// separator); a point is taken as the decimal point too, so the texts a
// window starts with read everywhere. No group separators.
std::optional<double> LocaleFloat(const QString& text, const QLocale& locale = QLocale());

}  // namespace korvato
