#pragma once
// The sixteen command rows of the Lua console, filled from the shortcut
// markers "--F01=" … "--F16=" of a downloaded Lua file:
//   --F03=note,command
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace korvato {

inline constexpr int kLuaShortcutRows = 16;
// Note, comma and command together, after the marker.
inline constexpr std::size_t kLuaShortcutMaxBytes = 128;

struct LuaShortcut {
  std::string note;     // UTF-8; empty when the file has no marker for the row
  std::string command;  // UTF-8
};

// `fileText` is the file in code page 936. Row n (1 … 16) is element n − 1.
std::array<LuaShortcut, kLuaShortcutRows> ParseShortcutMarkers(std::string_view fileText);

}  // namespace korvato
