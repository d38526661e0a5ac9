#include "lua/desktop_lua.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <lua.hpp>
#include <thread>

#include "base/cp936.h"
#include "lua/desktop_lua_base.h"
#include "lua/desktop_lua_counted.h"
#include "lua/desktop_lua_steps.h"
#include "lua/desktop_lua_string.h"
#include "lua/desktop_lua_table.h"
#include "lua/lua_texts.h"

namespace korvato {
namespace {

// The hook runs every this many instructions. One instruction can take
// milliseconds (comparing or joining two strings of tens of megabytes, an
// uncounted C function), so the interval is short: between two looks at the
// clock a chunk gets at most a small part of its budget more.
constexpr int kHookEvery = 32;
// How often the windows get to repaint while a chunk runs or sleeps.
constexpr auto kResponsiveEvery = std::chrono::milliseconds(50);
constexpr uint32_t kSleepSliceMs = 50;

constexpr char kTimeStop[] = "time limit of the chunk reached";
constexpr char kMemoryStop[] = "memory limit of the state reached";
constexpr char kHostMemoryStop[] = "out of memory";
constexpr char kMessageBoxStop[] = "too many message boxes";

class SystemClock final : public LuaClock {
 public:
  uint32_t TickCount() override {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    const uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    return uint32_t(ms);  // wraps at 32 bits, as the scripts expect of the tick count
  }
  void SleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

// Fraction dropped; negative and NaN count as 0, huge values saturate.
uint32_t ToTicks(double v) {
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return 0xFFFFFFFFu;
  return uint32_t(v);
}

// Sleeps in slices so that the windows repaint; never past the chunk's time.
int l_delayms(lua_State* L) {
  DesktopLua& lua = DesktopLua::Of(L);
  const double ms = lua_isnumber(L, 1) ? lua_tonumber(L, 1) : 0;
  const uint32_t wanted = ToTicks(ms);
  const uint32_t remaining = lua.RemainingMs();
  uint32_t left = std::min(wanted, remaining);
  do {
    const uint32_t step = std::min(left, kSleepSliceMs);
    lua.HostClock().SleepMs(step);
    left -= step;
    lua.KeepResponsiveIfDue();
  } while (left > 0);
  if (wanted > remaining) lua.StopForTime(L);
  return 0;
}

int l_get_runtime(lua_State* L) {
  lua_pushnumber(L, double(DesktopLua::Of(L).HostClock().TickCount()));
  return 1;
}

int l_check_runtime(lua_State* L) {
  const uint32_t start = lua_type(L, 1) == LUA_TNUMBER ? ToTicks(lua_tonumber(L, 1)) : 0;
  const uint32_t now = DesktopLua::Of(L).HostClock().TickCount();
  // The instrument's library counts the wrap this way; kept for the same results.
  const uint32_t elapsed = now >= start ? now - start : now + (0xFFFFFFFFu - start);
  lua_pushnumber(L, double(elapsed));
  return 1;
}

std::string TextOf(lua_State* L, int index, std::size_t limit = std::string::npos) {
  size_t len = 0;
  const char* s = lua_tolstring(L, index, &len);
  return s ? std::string(s, std::min(len, limit)) : std::string();
}

// At most `limit` bytes of `text`, an ellipsis after a cut.
std::string CutText(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  text.resize(limit);
  return text + "...";
}

int l_ShowMessage(lua_State* L) {
  DesktopLua& lua = DesktopLua::Of(L);
  lua.CountMessageBox(L);
  const int last = lua_gettop(L);
  // Numbers become strings on the stack, before any C++ object exists.
  if (last > 0 && lua_type(L, last) == LUA_TNUMBER) lua_tolstring(L, last, nullptr);
  bool failed = false;
  try {
    std::string text;
    if (last > 0 && lua_type(L, last) == LUA_TSTRING) text = TextOf(L, last, kLuaTextCutBytes + 1);
    std::string shownText = Cp936ToUtf8(CutText(std::move(text), kLuaTextCutBytes));
    // A box from a device file says which file it comes from.
    if (!lua.ChunkFile().empty()) shownText = LuaTexts::MessageFrom(lua.ChunkFile()) + "\n" + shownText;
    // The user's reading time is no time of the chunk's.
    const auto shown = std::chrono::steady_clock::now();
    lua.Ui().ShowMessage(shownText);
    lua.ExcludeFromBudget(std::chrono::steady_clock::now() - shown);
  } catch (...) {
    failed = true;
  }
  if (failed) lua.StopForHostMemory(L);
  lua_pushnumber(L, 0);
  return 1;
}

int l_print(lua_State* L) {
  DesktopLua& lua = DesktopLua::Of(L);
  const int n = lua_gettop(L);
  // Numbers become strings on the stack, before any C++ object exists.
  for (int i = 1; i <= n; ++i)
    if (lua_type(L, i) == LUA_TNUMBER) {
      lua_pushvalue(L, i);  // convert a copy, not the argument
      lua_replace(L, i);
      lua_tolstring(L, i, nullptr);
    }
  std::ptrdiff_t handled = 1;
  bool failed = false;
  try {
    // The line is built only as far as the chunk may still print.
    const std::size_t room = lua.OutputRoom();
    std::string line;
    bool cut = false;
    for (int i = 1; i <= n && !cut; ++i) {
      if (lua_type(L, i) == LUA_TSTRING) {
        size_t len = 0;
        const char* s = lua_tolstring(L, i, &len);
        const std::size_t take = std::min(len, room - line.size());
        line.append(s, take);
        handled += std::ptrdiff_t(take);
        cut = take < len;
      } else {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%f", double(lua_tonumber(L, i)));
        line += buf;
      }
      line += "    ";
      if (line.size() > room) {
        line.resize(room);
        cut = true;
      }
    }
    lua.PrintLine(line, cut || (n > 0 && line.size() >= room));
  } catch (...) {
    failed = true;
  }
  if (failed) lua.StopForHostMemory(L);
  lua.SpendSteps(L, handled);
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

// Of os, the clock and the calendar; nothing that runs programs, touches
// files, reads the environment, changes the locale or exits.
void KeepOnlyClockOfOs(lua_State* L) {
  lua_getglobal(L, LUA_OSLIBNAME);
  lua_createtable(L, 0, 3);
  for (const char* name : {"time", "clock", "date"}) {
    lua_getfield(L, -2, name);
    lua_setfield(L, -2, name);
  }
  lua_setglobal(L, LUA_OSLIBNAME);
  lua_pop(L, 1);
}

}  // namespace

LuaClock& SystemLuaClock() {
  static SystemClock clock;
  return clock;
}

DesktopLua::DesktopLua(LineSink& output, LuaUiHook& ui, LuaClock& clock) : output_(output), ui_(ui), clock_(clock) {}

DesktopLua::~DesktopLua() {
  if (L_) lua_close(L_);
}

DesktopLua& DesktopLua::Of(lua_State* L) { return **static_cast<DesktopLua**>(lua_getextraspace(L)); }

void* DesktopLua::Allocate(void* ud, void* ptr, std::size_t oldSize, std::size_t newSize) {
  DesktopLua& self = *static_cast<DesktopLua*>(ud);
  const std::size_t old = ptr ? oldSize : 0;
  if (newSize == 0) {
    std::free(ptr);
    self.used_ -= old;
    return nullptr;
  }
  if (newSize > old) {
    const bool over = self.guard_ && self.used_ - old + newSize > self.limits_.memoryLimitBytes;
    // Lua collects its garbage after a refusal and asks at once for the same
    // block again; a refusal not retried so, or refused again, is the chunk
    // going over the limit.
    if (self.refused_) {
      self.refused_ = false;
      const bool retry = ptr == self.refusedBlock_ && newSize == self.refusedSize_;
      if ((!retry || over) && self.stop_ == Stop::None) self.stop_ = Stop::Memory;
    }
    if (over) {
      if (self.stop_ == Stop::None) {
        self.refused_ = true;
        self.refusedBlock_ = ptr;
        self.refusedSize_ = newSize;
      }
      return nullptr;
    }
  }
  void* p = std::realloc(ptr, newSize);
  if (!p) return newSize < old ? ptr : nullptr;  // Lua requires shrinking to succeed
  self.used_ = self.used_ - old + newSize;
  return p;
}

void DesktopLua::Say(const std::string& utf8) noexcept {
  try {
    output_.AddLine(utf8);
  } catch (...) {
  }
}

void DesktopLua::CountHook(lua_State* L, lua_Debug*) {
  DesktopLua& self = Of(L);
  if (!self.guard_) return;  // no Lua code runs between chunks
  self.CheckLimits(L);
  if (lua_gethookcount(L) != kHookEvery) lua_sethook(L, CountHook, LUA_MASKCOUNT, kHookEvery);
}

void DesktopLua::CheckLimits(lua_State* L) {
  if (!guard_) return;
  // A refusal still pending here was not retried (a buffer of the string
  // library, say): the chunk went over.
  if (refused_ && stop_ == Stop::None) stop_ = Stop::Memory;
  if (stop_ == Stop::None && Clock::now() >= deadline_) stop_ = Stop::Time;
  if (stop_ != Stop::None) StopNow(L, stop_);
  KeepResponsiveIfDue();
}

void DesktopLua::StopNow(lua_State* L, Stop why) {
  if (stop_ == Stop::None) stop_ = why;
  // From now on every instruction fails, so pcall cannot keep the chunk going.
  lua_sethook(L, CountHook, LUA_MASKCOUNT, 1);
  const char* text = stop_ == Stop::Time         ? kTimeStop
                     : stop_ == Stop::Memory     ? kMemoryStop
                     : stop_ == Stop::HostMemory ? kHostMemoryStop
                                                 : kMessageBoxStop;
  luaL_error(L, "%s", text);
  std::abort();  // luaL_error does not return
}

void DesktopLua::SpendSteps(lua_State* L, std::ptrdiff_t steps) {
  stepsLeft_ -= steps;
  if (stepsLeft_ > 0) return;
  stepsLeft_ = kStepsPerCheck;
  CheckLimits(L);
}

std::size_t DesktopLua::OutputRoom() const {
  return outputCut_ || outputBytes_ >= kChunkOutputBytes ? 0 : kChunkOutputBytes - outputBytes_;
}

void DesktopLua::PrintLine(const std::string& cp936, bool cut) {
  if (outputCut_) return;
  if (outputLines_ >= kChunkOutputLines)
    cut = true;
  else {
    output_.AddLine(Cp936ToUtf8(cp936));
    outputBytes_ += cp936.size();
    ++outputLines_;
  }
  if (!cut && outputBytes_ < kChunkOutputBytes) return;
  outputCut_ = true;
  output_.AddLine(LuaTexts::OutputCut(ChunkName()));
}

void DesktopLua::CountMessageBox(lua_State* L) {
  if (++messageBoxes_ > kChunkMessageBoxes) StopNow(L, Stop::MessageBoxes);
}

void DesktopLua::StopForHostMemory(lua_State* L) { StopNow(L, Stop::HostMemory); }

uint32_t DesktopLua::RemainingMs() const {
  if (!guard_ || stop_ != Stop::None) return 0;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
  return left > 0 ? uint32_t(left) : 0;
}

void DesktopLua::StopForTime(lua_State* L) { StopNow(L, Stop::Time); }

void DesktopLua::ExcludeFromBudget(std::chrono::steady_clock::duration waited) {
  // A chunk showing box after box must not stretch its time without end.
  const Clock::duration room = std::max(Clock::duration::zero(), Clock::duration(kChunkMessageWaitCap) - waited_);
  const Clock::duration added = std::min(std::max(waited, Clock::duration::zero()), room);
  waited_ += added;
  deadline_ += added;
}

void DesktopLua::KeepResponsiveIfDue() {
  const auto now = Clock::now();
  if (now - lastKeepResponsive_ < kResponsiveEvery) return;
  lastKeepResponsive_ = now;
  ui_.KeepResponsive();
}

void DesktopLua::OpenLibraries() {
  static const luaL_Reg libs[] = {
      {"_G", luaopen_base},           {LUA_COLIBNAME, luaopen_coroutine}, {LUA_TABLIBNAME, luaopen_table},
      {LUA_OSLIBNAME, luaopen_os},    {LUA_STRLIBNAME, luaopen_string},   {LUA_MATHLIBNAME, luaopen_math},
      {LUA_UTF8LIBNAME, luaopen_utf8}};
  for (const luaL_Reg& lib : libs) {
    luaL_requiref(L_, lib.name, lib.func, 1);
    lua_pop(L_, 1);
  }
  KeepOnlyClockOfOs(L_);
  // Once more, so that _G and _VERSION are set again.
  luaL_requiref(L_, "_G", luaopen_base, 1);
  lua_pop(L_, 1);
  OpenGuardedBase(L_);
  OpenBoundedString(L_);
  OpenBoundedTable(L_);
  OpenCountedLibraries(L_);
}

bool DesktopLua::Create() {
  if (!Close()) return false;
  used_ = 0;
  refused_ = false;
  L_ = lua_newstate(Allocate, this);
  if (!L_) return false;
  *static_cast<DesktopLua**>(lua_getextraspace(L_)) = this;
  OpenLibraries();

  const struct {
    const char* name;
    lua_CFunction fn;
  } functions[] = {{"delayms", l_delayms},
                   {"get_runtime", l_get_runtime},
                   {"check_runtime", l_check_runtime},
                   {"ShowMessage", l_ShowMessage},
                   {"print", l_print}};
  for (const auto& f : functions) {
    lua_pushcfunction(L_, f.fn);
    lua_setglobal(L_, f.name);
  }
  for (const Stub& s : kStubs) {
    lua_pushinteger(L_, s.count);
    for (int i = 0; i < s.count; ++i) lua_pushnumber(L_, s.value);
    lua_pushcclosure(L_, l_stub, 1 + s.count);
    lua_setglobal(L_, s.name);
  }
  // New threads copy the hook, so coroutines are bounded too.
  lua_sethook(L_, CountHook, LUA_MASKCOUNT, kHookEvery);
  return true;
}

bool DesktopLua::Close() {
  if (guard_) return false;
  if (L_) lua_close(L_);
  L_ = nullptr;
  return true;
}

std::string DesktopLua::ChunkName() const {
  if (!chunkFile_.empty()) return chunkFile_;
  // As Lua names a chunk of text: its first line, shortened.
  const std::string_view text = chunkText_;
  std::string_view first = text.substr(0, text.find_first_of("\r\n"));
  const bool cut = first.size() > 40 || first.size() < text.size();
  return "[string \"" + Cp936ToUtf8(first.substr(0, 40)) + (cut ? "...\"]" : "\"]");
}

std::string DesktopLua::LimitLine() const {
  const std::string name = ChunkName();
  switch (stop_) {
    case Stop::Time:
      return LuaTexts::TimedOut(name, unsigned(limits_.timeBudgetMs));
    case Stop::HostMemory:
      return LuaTexts::OutOfHostMemory(name);
    case Stop::MessageBoxes:
      return LuaTexts::TooManyMessageBoxes(name, kChunkMessageBoxes);
    case Stop::None:
    case Stop::Memory:
      break;
  }
  return LuaTexts::OutOfMemory(name, limits_.memoryLimitBytes >> 20);
}

LuaRunResult DesktopLua::RunChunk(std::string_view text, std::string_view file, std::string_view luaName) {
  if (guard_) return LuaRunResult::Refused;
  if (!L_) return LuaRunResult::NoState;
  guard_ = 1;
  lua_State* L = L_;
  const int base = lua_gettop(L);
  chunkFile_ = std::string(file);
  chunkText_ = text;
  stop_ = Stop::None;
  refused_ = false;
  stepsLeft_ = kStepsPerCheck;
  outputBytes_ = outputLines_ = 0;
  outputCut_ = false;
  messageBoxes_ = 0;
  waited_ = {};
  lastKeepResponsive_ = Clock::now();
  deadline_ = lastKeepResponsive_ + std::chrono::milliseconds(limits_.timeBudgetMs);
  lua_sethook(L, CountHook, LUA_MASKCOUNT, kHookEvery);
  // Named by its own text, as a chunk loaded from a string is (Lua keeps
  // its first line); source only: precompiled chunks are not checked by Lua
  // and could crash the program.
  std::string name = luaName.empty() ? std::string(text.substr(0, 256)) : Utf8ToCp936(luaName);
  int rc = luaL_loadbufferx(L, text.data(), text.size(), name.c_str(), "t");
  if (rc == LUA_OK) rc = lua_pcall(L, 0, LUA_MULTRET, 0);
  if (refused_ && stop_ == Stop::None) stop_ = Stop::Memory;
  LuaRunResult result = LuaRunResult::Ok;
  if (stop_ != Stop::None) {
    Say(LimitLine());
    result = LuaRunResult::Stopped;
  } else if (rc != LUA_OK) {
    try {
      std::string message;
      if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
        message = CutText(TextOf(L, -1, kLuaTextCutBytes + 1), kLuaTextCutBytes);
      else
        message = std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
      Say(Cp936ToUtf8(message));
    } catch (...) {
      Say(LuaTexts::OutOfHostMemory(ChunkName()));
    }
    result = LuaRunResult::Failed;
  }
  // Nobody reads a chunk's results; leaving them would grow the stack run by run.
  lua_settop(L, base);
  lua_sethook(L, CountHook, LUA_MASKCOUNT, kHookEvery);
  chunkFile_.clear();
  chunkText_ = {};
  guard_ = 0;
  return result;
}

}  // namespace korvato
