/*
 * Searches the file once per row for its marker, cuts the text after it at the line end and the
 * byte limit, then splits it into note and command. Cutting and splitting work on code page 936
 * bytes; conversion to UTF-8 comes last, because the limit counts the file's bytes.
 */
#include "lua/shortcut_markers.h"

#include <cstdio>

#include "base/cp936.h"

namespace korvato {
namespace {

// Length of the longest prefix of `s` (at most `limit` bytes) that does not
// end inside a double-byte GBK character.
std::size_t GbkPrefix(std::string_view s, std::size_t limit) {
  std::size_t i = 0;
  while (i < s.size()) {
    // A lead byte that ends the text has no partner and counts as one byte.
    const std::size_t len = (static_cast<unsigned char>(s[i]) >= 0x81 && i + 1 < s.size()) ? 2 : 1;
    // With a limit of 128, a two-byte character starting at offset 127 is left out and the result
    // is 127.
    if (i + len > limit) break;
    i += len;
  }
  return i;
}

}  // namespace

std::array<LuaShortcut, kLuaShortcutRows> ParseShortcutMarkers(std::string_view fileText) {
  std::array<LuaShortcut, kLuaShortcutRows> rows;
  for (int n = 1; n <= kLuaShortcutRows; ++n) {
    char marker[8];
    std::snprintf(marker, sizeof marker, "--F%02d=", n);
    // The first occurrence wins; later duplicates are ignored.
    const std::size_t at = fileText.find(marker);
    if (at == std::string_view::npos) continue;
    std::string_view rest = fileText.substr(at + 6);
    // The explicit length 3 keeps the leading NUL in the set.
    rest = rest.substr(0, rest.find_first_of(std::string_view("\0\r\n", 3)));
    rest = rest.substr(0, GbkPrefix(rest, kLuaShortcutMaxBytes));
    // Later commas stay in the command; without one, the whole text is the note.
    const std::size_t comma = rest.find(',');
    LuaShortcut& row = rows[std::size_t(n - 1)];
    row.note = Cp936ToUtf8(rest.substr(0, comma));
    if (comma != std::string_view::npos) row.command = Cp936ToUtf8(rest.substr(comma + 1));
  }
  return rows;
}

}  // namespace korvato
