// The shortcut-marker parser over arbitrary Lua file text (code page 936).
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "lua/shortcut_markers.h"

namespace {

using namespace korvato;

FUZZ_UNTRACED bool Ascii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto rows = ParseShortcutMarkers(text);
  const bool ascii = Ascii(text);
  for (int n = 1; n <= kLuaShortcutRows; ++n) {
    const LuaShortcut& row = rows[size_t(n - 1)];
    // These run before the ASCII test below, so they hold for arbitrary bytes too.
    FUZZ_CHECK(fuzz::ValidUtf8(row.note) && fuzz::ValidUtf8(row.command));
    FUZZ_CHECK(row.note.find(',') == std::string::npos);
    for (const std::string* s : {&row.note, &row.command})
      FUZZ_CHECK(s->find_first_of(std::string_view("\0\r\n", 3)) == std::string::npos);
    char marker[8];
    // For n = 1 this is "--F01=": six characters plus the terminator, within the eight bytes. The
    // offset at + 6 below relies on that length.
    std::snprintf(marker, sizeof marker, "--F%02d=", n);
    const size_t at = text.find(marker);
    if (at == std::string_view::npos) {
      FUZZ_CHECK(row.note.empty() && row.command.empty());
      continue;
    }
    if (!ascii) continue;
    // Plain text: the row is exactly what follows the marker, up to the line
    // end, within the 128 bytes allowed.
    std::string_view rest = text.substr(at + 6);
    // The explicit length 3 keeps the leading NUL in the set; the bare literal would make an empty
    // view and cut nothing.
    rest = rest.substr(0, rest.find_first_of(std::string_view("\0\r\n", 3)));
    // Cut before the comma search, so a comma beyond the limit separates nothing.
    rest = rest.substr(0, kLuaShortcutMaxBytes);
    // Only the first comma splits: "a,b,c" gives note "a" and command "b,c". Without one the whole
    // rest is the note.
    const size_t comma = rest.find(',');
    FUZZ_CHECK(row.note == rest.substr(0, comma));
    FUZZ_CHECK(row.command == (comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1)));
  }
  return 0;
}
