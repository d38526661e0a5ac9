#include "lua/desktop_lua.h"

#include <time.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <lua.hpp>
#include <thread>

#include "base/cp936.h"

namespace korvato {
namespace {

class SystemClock final : public LuaClock {
 public:
  uint32_t tickCount() override {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    const uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    return uint32_t(ms);  // wraps at 32 bits, as the scripts expect of the tick count
  }
  void sleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

DesktopLua& self(lua_State* L) { return *static_cast<DesktopLua*>(lua_touserdata(L, lua_upvalueindex(1))); }

// Fraction dropped; negative and NaN count as 0, huge values saturate.
uint32_t toTicks(double v) {
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return 0xFFFFFFFFu;
  return uint32_t(v);
}

int l_delayms(lua_State* L) {
  const double ms = lua_isnumber(L, 1) ? lua_tonumber(L, 1) : 0;
  self(L).clock().sleepMs(toTicks(ms));
  return 0;
}

int l_get_runtime(lua_State* L) {
  lua_pushnumber(L, double(self(L).clock().tickCount()));
  return 1;
}

int l_check_runtime(lua_State* L) {
  const uint32_t start = lua_type(L, 1) == LUA_TNUMBER ? toTicks(lua_tonumber(L, 1)) : 0;
  const uint32_t now = self(L).clock().tickCount();
  // The instrument's library counts the wrap this way; kept for the same results.
  const uint32_t elapsed = now >= start ? now - start : now + (0xFFFFFFFFu - start);
  lua_pushnumber(L, double(elapsed));
  return 1;
}

std::string textOf(lua_State* L, int index) {
  size_t len = 0;
  const char* s = lua_tolstring(L, index, &len);
  return s ? std::string(s, len) : std::string();
}

int l_ShowMessage(lua_State* L) {
  const int last = lua_gettop(L);
  std::string text;
  if (last > 0 && (lua_type(L, last) == LUA_TSTRING || lua_type(L, last) == LUA_TNUMBER)) text = textOf(L, last);
  self(L).ui().showMessage(Cp936ToUtf8(text));
  lua_pushnumber(L, 0);
  return 1;
}

int l_print(lua_State* L) {
  const int n = lua_gettop(L);
  std::string line;
  for (int i = 1; i <= n; ++i) {
    const int t = lua_type(L, i);
    if (t == LUA_TSTRING || t == LUA_TNUMBER) {
      lua_pushvalue(L, i);  // convert a copy, not the argument
      line += textOf(L, -1);
      lua_pop(L, 1);
    } else {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%f", double(lua_tonumber(L, i)));
      line += buf;
    }
    line += "    ";
  }
  self(L).output().addLine(Cp936ToUtf8(line));
  return 0;
}

// A programming stub returns the numbers kept in its upvalues 2 … .
int l_stub(lua_State* L) {
  const int n = int(lua_tointeger(L, lua_upvalueindex(1)));
  for (int i = 0; i < n; ++i) lua_pushvalue(L, lua_upvalueindex(2 + i));
  return n;
}

struct Stub {
  const char* name;
  int count;
  double value;  // every result has this value
};

constexpr std::array<Stub, 25> kStubs{{
    {"pg_init", 0, 0},       {"pg_get_chip_id", 1, 0}, {"pg_write_mem", 1, 0},   {"pg_read_mem", 1, 0},
    {"pg_write32", 1, 0},    {"pg_read32", 2, 0},      {"pg_write16", 1, 0},     {"pg_read16", 2, 0},
    {"pg_write8", 1, 0},     {"pg_read8", 2, 0},       {"pg_get_ext_id", 1, 0},  {"pg_load_algo_file", 1, 0},
    {"pg_prog_file", 1, 0},  {"pg_prog_buf", 1, 0},    {"pg_prog_buf_ob", 1, 0}, {"pg_read_ob", 2, 0},
    {"pg_reset", 0, 0},      {"pg_detect_ic", 1, -1},  {"pg_erase_chip", 1, 0},  {"pg_erase_sector", 1, 0},
    {"pg_print_text", 0, 0}, {"pg_read_sn", 1, 0},     {"pg_write_sn", 1, 0},    {"pg_reload_var", 0, 0},
    {"pg_read_c_var", 1, 0},
}};

}  // namespace

LuaClock& systemLuaClock() {
  static SystemClock clock;
  return clock;
}

DesktopLua::DesktopLua(LineSink& output, LuaUiHook& ui, LuaClock& clock) : output_(output), ui_(ui), clock_(clock) {}

DesktopLua::~DesktopLua() {
  if (L_) lua_close(L_);
}

bool DesktopLua::create() {
  if (!close()) return false;
  L_ = luaL_newstate();
  if (!L_) return false;
  luaL_openlibs(L_);
  // Once more, so that _G and _VERSION are set again.
  luaL_requiref(L_, "_G", luaopen_base, 1);
  lua_pop(L_, 1);

  const struct {
    const char* name;
    lua_CFunction fn;
  } functions[] = {{"delayms", l_delayms},
                   {"get_runtime", l_get_runtime},
                   {"check_runtime", l_check_runtime},
                   {"ShowMessage", l_ShowMessage},
                   {"print", l_print}};
  for (const auto& f : functions) {
    lua_pushlightuserdata(L_, this);
    lua_pushcclosure(L_, f.fn, 1);
    lua_setglobal(L_, f.name);
  }
  for (const Stub& s : kStubs) {
    lua_pushinteger(L_, s.count);
    for (int i = 0; i < s.count; ++i) lua_pushnumber(L_, s.value);
    lua_pushcclosure(L_, l_stub, 1 + s.count);
    lua_setglobal(L_, s.name);
  }
  return true;
}

bool DesktopLua::close() {
  if (guard_) return false;
  if (L_) lua_close(L_);
  L_ = nullptr;
  return true;
}

LuaRunResult DesktopLua::runChunk(std::string_view text) {
  if (guard_) return LuaRunResult::Refused;
  if (!L_) return LuaRunResult::NoState;
  guard_ = 1;
  lua_State* L = L_;
  const int base = lua_gettop(L);
  // Named by its own text, as a chunk loaded from a string is; source only:
  // precompiled chunks are not checked by Lua and could crash the program.
  const std::string name(text);
  int rc = luaL_loadbufferx(L, text.data(), text.size(), name.c_str(), "t");
  if (rc == LUA_OK) rc = lua_pcall(L, 0, LUA_MULTRET, 0);
  LuaRunResult result = LuaRunResult::Ok;
  if (rc != LUA_OK) {
    std::string message;
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
      message = textOf(L, -1);
    else
      message = std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
    output_.addLine(Cp936ToUtf8(message));
    result = LuaRunResult::Failed;
  }
  // Nobody reads a chunk's results; leaving them would grow the stack run by run.
  lua_settop(L, base);
  guard_ = 0;
  return result;
}

}  // namespace korvato
