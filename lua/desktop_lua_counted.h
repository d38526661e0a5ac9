#pragma once
// Library functions of the desktop state that run in one pass over their
// bytes (string.upper, utf8.len, tonumber …): the count hook cannot see the
// time one call takes, so each call charges the bytes it handled to the
// chunk's step count, and a loop of such calls over a long string is
// stopped at the time limit like any other.
struct lua_State;

namespace korvato {

// Wraps them in `L`, a DesktopLua state, after the libraries are open.
void OpenCountedLibraries(lua_State* L);

}  // namespace korvato
