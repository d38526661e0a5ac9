#pragma once
// The table functions that the desktop state replaces: insert, remove, move,
// concat, unpack and sort give the results of Lua 5.3's own, but their loops
// count their steps and end a chunk that is past its time or memory. Through
// metamethods written in C (`__index = rawlen`, say) one call could loop for
// ever where the count hook does not see it.
struct lua_State;

namespace korvato {

// Replaces them in `L`, a DesktopLua state, after the table library is open.
void OpenBoundedTable(lua_State* L);

}  // namespace korvato
