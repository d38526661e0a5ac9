#pragma once
// The base library functions that the desktop state replaces: `dofile` and
// `loadfile` read text files of the Programmer/ tree only, `load` takes text
// chunks only, `setmetatable` refuses finalizers and `xpcall`'s handler
// cannot outlast a stopped chunk.
struct lua_State;

namespace korvato {

// Replaces them in `L`, a DesktopLua state, after the base library is open.
void OpenGuardedBase(lua_State* L);

}  // namespace korvato
