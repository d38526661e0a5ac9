#pragma once
// The string functions that the desktop state replaces: find, match, gmatch,
// gsub and rep give the results of Lua 5.3's own, but their loops count
// their steps and end a chunk that is past its time or memory. The count
// hook cannot interrupt one long C call, and a pattern such as '.-.-.-b'
// runs for hours inside one string.find.
struct lua_State;

namespace korvato {

// Replaces them in `L`, a DesktopLua state, after the string library is open.
void OpenBoundedString(lua_State* L);

}  // namespace korvato
