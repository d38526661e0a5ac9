/*
 * Wraps library functions so that their work in C counts against the running chunk.
 * OpenCountedLibraries puts the C function Counted under each name in the table, holding the
 * original and a flag as upvalues. On a call, Counted runs the original first and then reports the
 * bytes to SpendSteps, which may raise the error that ends the chunk.
 */
#include "lua/desktop_lua_counted.h"

#include <cstddef>
#include <lua.hpp>

#include "lua/desktop_lua.h"

namespace korvato {
namespace {

std::ptrdiff_t StringBytes(lua_State* L, int from, int to) {
  std::ptrdiff_t bytes = 0;
  for (int i = from; i <= to; ++i)
    if (lua_type(L, i) == LUA_TSTRING) bytes += std::ptrdiff_t(lua_rawlen(L, i));
  return bytes;
}

// Upvalue 1: the library's function; upvalue 2: whether it reads its whole
// string arguments (utf8.len does; string.sub costs only what it returns).
int Counted(lua_State* L) {
  const int args = lua_gettop(L);
  // Measured before the call, because lua_call takes the arguments off the stack.
  const std::ptrdiff_t read = lua_toboolean(L, lua_upvalueindex(2)) ? StringBytes(L, 1, args) : 0;
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, args, LUA_MULTRET);
  const int results = lua_gettop(L);
  // For string.upper on 1000 bytes this is 1 + 1000 + 1 + 1000 = 2002 steps; the leading 1 gives
  // even a call without strings or results a cost.
  DesktopLua::Of(L).SpendSteps(L, 1 + read + results + StringBytes(L, 1, results));
  return results;
}

struct Wrapped {
  const char* library;  // null: the base library
  const char* name;
  bool readsArguments;
};

constexpr Wrapped kWrapped[] = {
    {LUA_STRLIBNAME, "reverse", true},    {LUA_STRLIBNAME, "upper", true},   {LUA_STRLIBNAME, "lower", true},
    {LUA_STRLIBNAME, "format", true},     {LUA_STRLIBNAME, "sub", false},    {LUA_STRLIBNAME, "byte", false},
    {LUA_STRLIBNAME, "char", false},      {LUA_STRLIBNAME, "pack", true},    {LUA_STRLIBNAME, "unpack", false},
    {LUA_STRLIBNAME, "len", false},       {LUA_UTF8LIBNAME, "len", true},    {LUA_UTF8LIBNAME, "char", false},
    {LUA_UTF8LIBNAME, "codepoint", true}, {LUA_UTF8LIBNAME, "offset", true}, {nullptr, "tonumber", true},
    {nullptr, "tostring", false},
};

}  // namespace

void OpenCountedLibraries(lua_State* L) {
  for (const Wrapped& w : kWrapped) {
    if (w.library)
      lua_getglobal(L, w.library);
    else
      lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_getfield(L, -1, w.name);
    lua_pushboolean(L, w.readsArguments);
    lua_pushcclosure(L, Counted, 2);
    lua_setfield(L, -2, w.name);
    lua_pop(L, 1);
  }
}

}  // namespace korvato
