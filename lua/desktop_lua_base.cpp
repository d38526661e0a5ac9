#include "lua/desktop_lua_base.h"

#include <cstring>
#include <filesystem>
#include <lua.hpp>
#include <string>

#include "base/cp936.h"
#include "lua/confined_path.h"
#include "lua/desktop_lua.h"
#include "lua/lua_file.h"
#include "lua/lua_texts.h"

namespace korvato {
namespace {

namespace fs = std::filesystem;

// A relative name starts from the folder of the file that asks for it, so a
// device file includes its siblings by their own names.
std::string CallerFolder(lua_State* L) {
  lua_Debug ar;
  if (lua_getstack(L, 1, &ar) && lua_getinfo(L, "S", &ar) && ar.source && ar.source[0] == '@')
    return fs::path(Cp936ToUtf8(ar.source + 1)).parent_path().string();
  const DesktopLua& lua = DesktopLua::Of(L);
  if (!lua.ChunkFile().empty()) return fs::path(lua.ChunkFile()).parent_path().string();
  return lua.FileRoot();
}

// Pushes the file's chunk (LUA_OK) or an error text. The C++ objects end
// before the caller may raise a Lua error, which would skip their destructors.
int LoadTreeFile(lua_State* L, const char* requested) {
  char error[1024] = "";
  int rc = LUA_OK;
  bool failed = false;
  try {
    const DesktopLua& lua = DesktopLua::Of(L);
    const std::string asked = Cp936ToUtf8(requested);
    const ConfinedPath where = ResolveConfined(lua.FileRoot(), CallerFolder(L), asked);
    std::string problem = where.error;
    if (problem.empty()) {
      const LuaFile file = ReadLuaFile(where.path, kDeviceFileLimit);
      if (file.status == LuaFileStatus::TooLarge)
        problem = LuaTexts::DeviceFileTooLarge(asked);
      else if (file.status == LuaFileStatus::OpenFailed)
        problem = LuaTexts::FileOpenFailed(asked);
      else
        rc = luaL_loadbufferx(L, file.bytes.data(), file.bytes.size(), ("@" + Utf8ToCp936(where.path)).c_str(), "t");
    }
    if (!problem.empty()) {
      const std::string text = Utf8ToCp936(problem);
      std::strncpy(error, text.c_str(), sizeof error - 1);
    }
  } catch (...) {
    failed = true;
  }
  // Raised outside the handler: a long jump must not leave a catch block.
  if (failed) DesktopLua::Of(L).StopForHostMemory(L);
  if (error[0]) {
    lua_pushstring(L, error);
    return LUA_ERRFILE;
  }
  return rc;
}

int l_dofile(lua_State* L) {
  const char* requested = luaL_checkstring(L, 1);
  lua_settop(L, 1);
  if (LoadTreeFile(L, requested) != LUA_OK) return lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - 1;
}

// loadfile(name [, mode [, env]]): the mode is always "t".
int l_loadfile(lua_State* L) {
  const char* requested = luaL_checkstring(L, 1);
  const bool hasEnv = !lua_isnone(L, 3);
  if (LoadTreeFile(L, requested) != LUA_OK) {
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
  }
  if (hasEnv) {
    lua_pushvalue(L, 3);
    if (!lua_setupvalue(L, -2, 1)) lua_pop(L, 1);
  }
  return 1;
}

// load(chunk [, name [, mode [, env]]]) of the base library with the mode
// forced to "t": Lua does not check precompiled chunks, and a crafted one
// can crash the program.
int l_load(lua_State* L) {
  // Lua's parser runs without the count hook: a text no device file could
  // hold is not parsed.
  if (lua_type(L, 1) == LUA_TSTRING && lua_rawlen(L, 1) > kDeviceFileLimit) {
    lua_pushnil(L);
    lua_pushstring(L, "chunk too large (>2M)");
    return 2;
  }
  if (lua_gettop(L) < 3) lua_settop(L, 3);  // a missing env stays missing
  lua_pushliteral(L, "t");
  lua_replace(L, 3);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// Lua runs finalizers with the hook switched off, so a `__gc` could loop for
// ever; device files have no use for one.
int l_setmetatable(lua_State* L) {
  // Read raw, as Lua itself looks for the field.
  if (lua_type(L, 2) == LUA_TTABLE && (lua_pushliteral(L, "__gc"), lua_rawget(L, 2)) != LUA_TNIL)
    return luaL_error(L, "__gc metamethods are not available here");
  lua_settop(L, 2);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, 2, 1);
  return 1;
}

// The handler runs inside the hook when the hook stops the chunk, again with
// the hook off: once stopped, the handler is skipped.
int l_guardedHandler(lua_State* L) {
  if (DesktopLua::Of(L).Stopped()) return lua_gettop(L);
  const int n = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, n, LUA_MULTRET);
  return lua_gettop(L);
}

int l_xpcall(lua_State* L) {
  luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_pushvalue(L, 2);
  lua_pushcclosure(L, l_guardedHandler, 1);
  lua_replace(L, 2);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

void Wrap(lua_State* L, const char* name, lua_CFunction guard) {
  lua_getglobal(L, name);
  lua_pushcclosure(L, guard, 1);
  lua_setglobal(L, name);
}

}  // namespace

void OpenGuardedBase(lua_State* L) {
  lua_pushcfunction(L, l_dofile);
  lua_setglobal(L, "dofile");
  lua_pushcfunction(L, l_loadfile);
  lua_setglobal(L, "loadfile");
  Wrap(L, "load", l_load);
  Wrap(L, "setmetatable", l_setmetatable);
  Wrap(L, "xpcall", l_xpcall);
}

}  // namespace korvato
