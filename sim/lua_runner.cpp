/*
 * Runs Lua chunks on a worker thread, one at a time, against a host interface that supplies
 * registers, coils, printing and logging. Submit queues a job under mu_, Run takes it out and
 * Execute loads and calls it in the one state L_, so globals set by a chunk are still there for
 * the next until a restart rebuilds the state. Stop and Restart reach a running chunk through
 * abort_, which the count hook and delayms check along with the deadline. Only the worker touches
 * L_ once its thread has started; the constructor opens the state before that and the destructor
 * closes it after the join.
 */
#include "lua_runner.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "link/registers.h"

namespace korvato::sim {
namespace {

using Clock = std::chrono::steady_clock;

// A program that asks for more than this gets "not enough memory" instead of
// taking the host down with it.
constexpr size_t kLuaMemoryLimit = 64u << 20;

// Lua's allocator: ud points at the running byte total, which is kept in step with each successful
// call. For a new block Lua passes a type code in oldSize, not a size, so a null ptr counts as 0
// old bytes.
void* LimitedAlloc(void* ud, void* ptr, size_t oldSize, size_t newSize) {
  size_t& used = *static_cast<size_t*>(ud);
  const size_t old = ptr ? oldSize : 0;
  if (newSize == 0) {
    std::free(ptr);
    used -= old;
    return nullptr;
  }
  // Only growth can be refused, since Lua relies on shrinking a block to succeed. Testing newSize
  // > old first also keeps the unsigned difference from wrapping.
  if (newSize > old && used + (newSize - old) > kLuaMemoryLimit) return nullptr;
  void* p = std::realloc(ptr, newSize);
  if (p) used = used - old + newSize;
  return p;
}

// Base, table, string, math, utf8 and coroutine; no io, os or package, so a
// program cannot reach the host's files except through the confined dofile.
void OpenSafeLibs(lua_State* L) {
  static const luaL_Reg libs[] = {{"_G", luaopen_base},
                                  {LUA_COLIBNAME, luaopen_coroutine},
                                  {LUA_TABLIBNAME, luaopen_table},
                                  {LUA_STRLIBNAME, luaopen_string},
                                  {LUA_MATHLIBNAME, luaopen_math},
                                  {LUA_UTF8LIBNAME, luaopen_utf8}};
  for (const luaL_Reg& lib : libs) {
    // luaL_requiref sets the global and leaves a copy of the module on the stack, hence the pop.
    luaL_requiref(L, lib.name, lib.func, 1);
    lua_pop(L, 1);
  }
  // The base library brings its own loadfile, which opens host paths directly. Its dofile does
  // too, and OpenState replaces that one with LDoFile.
  lua_pushnil(L);
  lua_setglobal(L, "loadfile");
}

}  // namespace

LuaRunner::LuaRunner(LuaHost& host, const FsRoot& fs, int timeoutMs) : host_(host), fs_(fs), timeoutMs_(timeoutMs) {
  OpenState();
  thread_ = std::thread([this] { Run(); });
}

LuaRunner::~LuaRunner() {
  Stop();
  CloseState();
}

// Builds a fresh state with its memory count at zero. The functions are registered after the
// libraries because print and dofile must replace the base library's versions.
void LuaRunner::OpenState() {
  luaMemory_ = 0;
  L_ = lua_newstate(LimitedAlloc, &luaMemory_);
  *static_cast<LuaRunner**>(lua_getextraspace(L_)) = this;
  OpenSafeLibs(L_);
  static const luaL_Reg funcs[] = {{"print", LPrint},          {"delayms", LDelayMs},    {"beep", LBeep},
                                   {"set_tvcc", LSetTvcc},     {"reg_read", LRegRead},   {"reg_write", LRegWrite},
                                   {"gpio_write", LGpioWrite}, {"gpio_read", LGpioRead}, {"dofile", LDoFile},
                                   {"time_ms", LTimeMs}};
  for (const luaL_Reg& f : funcs) {
    lua_pushcfunction(L_, f.func);
    lua_setglobal(L_, f.name);
  }
  // The hook fires every 1000 VM instructions, so even an empty endless loop meets the abort and
  // deadline checks.
  lua_sethook(L_, Hook, LUA_MASKCOUNT, 1000);
}

void LuaRunner::CloseState() {
  if (L_) lua_close(L_);
  L_ = nullptr;
}

// Wakes all waiters because delayms sleeps on the same condition variable; a single wake-up could
// go to it and leave Run asleep.
void LuaRunner::Submit(Bytes text, std::string chunkName, PrintTarget target) {
  std::lock_guard lock(mu_);
  jobs_.push_back({std::move(text), std::move(chunkName), target});
  cv_.notify_all();
}

// Returns without waiting for the running chunk to end. Jobs submitted after this call stay queued
// and run in the new state, since Run looks at restart_ before the queue.
void LuaRunner::Restart() {
  std::lock_guard lock(mu_);
  jobs_.clear();
  restart_ = true;
  abort_ = true;
  cv_.notify_all();
}

// The lock is released before the join, as Run needs mu_ to see stop_. A second call finds the
// thread no longer joinable and does nothing more.
void LuaRunner::Stop() {
  {
    std::lock_guard lock(mu_);
    stop_ = true;
    abort_ = true;
    cv_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
}

void LuaRunner::Run() {
  std::unique_lock lock(mu_);
  for (;;) {
    cv_.wait(lock, [this] { return stop_ || restart_ || !jobs_.empty(); });
    if (stop_) return;
    if (restart_) {
      // Both flags are cleared under the lock and before the rebuild, so a Restart arriving
      // meanwhile sets them again and gets its own round. With abort_ left set, the next chunk
      // would be stopped by the hook.
      restart_ = false;
      abort_ = false;
      // Closing a state runs Lua finalizers, and one that calls delayms locks mu_ itself.
      lock.unlock();
      CloseState();
      OpenState();
      lock.lock();
      continue;
    }
    // The job is moved out while locked, because Submit and Restart may change the queue during
    // execution.
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    Execute(job);
    lock.lock();
  }
}

void LuaRunner::Execute(Job& job) {
  current_ = job.target;
  // One deadline covers loading, running and any files the chunk pulls in through dofile.
  deadline_ = Clock::now() + std::chrono::milliseconds(timeoutMs_);
  host_.Log("lua: run " + job.name + " (" + std::to_string(job.text.size()) + " bytes)");
  const char* text = reinterpret_cast<const char*>(job.text.data());
  int rc = luaL_loadbuffer(L_, text, job.text.size(), job.name.c_str());
  if (rc == LUA_OK) rc = lua_pcall(L_, 0, LUA_MULTRET, 0);
  if (rc != LUA_OK) {
    // An error value that is neither string nor number, such as a table, gives null here and is
    // reported as "error".
    const char* msg = lua_tostring(L_, -1);
    std::string line = msg ? msg : "error";
    host_.Log("lua: " + line);
    // A chunk ended by Stop or Restart is logged but sends no message to its requester.
    if (!abort_) host_.Print(current_, line + "\r\n");
  }
  lua_settop(L_, 0);
}

bool LuaRunner::Expired() const { return abort_ || Clock::now() >= deadline_; }

LuaRunner& LuaRunner::From(lua_State* L) { return **static_cast<LuaRunner**>(lua_getextraspace(L)); }

// Raises a Lua error that unwinds to the nearest protected call, at the outermost the lua_pcall in
// Execute.
void LuaRunner::Hook(lua_State* L, lua_Debug*) {
  LuaRunner& self = From(L);
  if (self.abort_) luaL_error(L, "stopped");
  if (Clock::now() >= self.deadline_) luaL_error(L, "run time exceeded");
}

int LuaRunner::LPrint(lua_State* L) {
  // As the standard print: arguments through tostring, tab-separated; the
  // line ends with CR LF as the instrument's console does. Built in a Lua
  // buffer, since a __tostring error unwinds past this frame.
  const int n = lua_gettop(L);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) luaL_addchar(&b, '\t');
    luaL_tolstring(L, i, nullptr);
    luaL_addvalue(&b);
  }
  luaL_addstring(&b, "\r\n");
  luaL_pushresult(&b);
  size_t len = 0;
  const char* text = lua_tolstring(L, -1, &len);
  LuaRunner& self = From(L);
  // The explicit length keeps zero bytes inside the text. print(1, "a") sends "1", a tab, "a", CR
  // and LF.
  self.host_.Print(self.current_, std::string(text, len));
  return 0;
}

// The count hook cannot fire while C code sleeps, so the wait itself ends at the deadline or on
// abort_. With 2000 ms of run time left, delayms(5000) wakes after 2000 ms and raises "run time
// exceeded".
int LuaRunner::LDelayMs(lua_State* L) {
  LuaRunner& self = From(L);
  const lua_Integer ms = luaL_checkinteger(L, 1);
  const auto until = Clock::now() + std::chrono::milliseconds(std::max<lua_Integer>(ms, 0));
  {
    std::unique_lock lock(self.mu_);
    self.cv_.wait_until(lock, std::min(until, self.deadline_), [&self] { return self.abort_.load(); });
  }
  // The lock's block has closed by now; an error raised inside it could jump past the unlock.
  if (self.Expired() && Clock::now() < until) return luaL_error(L, self.abort_ ? "stopped" : "run time exceeded");
  return 0;
}

int LuaRunner::LBeep(lua_State* L) {
  const lua_Integer ms = luaL_optinteger(L, 1, 100);
  From(L).host_.Log("lua: beep " + std::to_string(ms) + " ms");
  return 0;
}

int LuaRunner::LSetTvcc(lua_State* L) {
  const double volts = luaL_checknumber(L, 1);
  // NaN fails both comparisons and is refused as well.
  luaL_argcheck(L, volts >= 0 && volts <= 6.0, 1, "TVCC out of range (0 ... 6 V)");
  // Rounds rather than truncates: 1.005 * 1000 comes out just under 1005 in binary and would
  // otherwise become 1004.
  lua_pushboolean(L, From(L).host_.WriteRegister(TVCC_SET_MV, uint16_t(std::lround(volts * 1000))));
  return 1;
}

int LuaRunner::LRegRead(lua_State* L) {
  const lua_Integer reg = luaL_checkinteger(L, 1);
  luaL_argcheck(L, reg >= 0 && reg <= 0xFFFF, 1, "register out of range");
  uint16_t v = 0;
  if (From(L).host_.ReadRegister(uint16_t(reg), v))
    lua_pushinteger(L, v);
  else
    lua_pushnil(L);  // outside the map
  return 1;
}

// Only the register number is range-checked; the value keeps its low 16 bits, so -1 writes 0xFFFF.
int LuaRunner::LRegWrite(lua_State* L) {
  const lua_Integer reg = luaL_checkinteger(L, 1), v = luaL_checkinteger(L, 2);
  luaL_argcheck(L, reg >= 0 && reg <= 0xFFFF, 1, "register out of range");
  lua_pushboolean(L, From(L).host_.WriteRegister(uint16_t(reg), uint16_t(v)));
  return 1;
}

int LuaRunner::LGpioWrite(lua_State* L) {
  const lua_Integer line = luaL_checkinteger(L, 1);
  luaL_argcheck(L, line >= 0 && line < kGpioLines, 1, "GPIO line out of range");
  // Booleans are tested first because luaL_checkinteger raises an error on them.
  const bool level = lua_isboolean(L, 2) ? lua_toboolean(L, 2) : luaL_checkinteger(L, 2) != 0;
  lua_pushboolean(L, From(L).host_.WriteCoil(uint16_t(line), level));
  return 1;
}

int LuaRunner::LGpioRead(lua_State* L) {
  const lua_Integer line = luaL_checkinteger(L, 1);
  luaL_argcheck(L, line >= 0 && line < kGpioLines, 1, "GPIO line out of range");
  uint16_t v = 0;
  From(L).host_.ReadRegister(GPIO_LIVE_STATE, v);
  lua_pushinteger(L, (v >> line) & 1);
  return 1;
}

int LuaRunner::LDoFile(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  // C++ objects end before any Lua error can unwind past them.
  int rc = LUA_OK;
  // The outcome is carried out of the block in plain flags, so the errors are raised after the
  // stream and strings are destroyed.
  bool found = false, opened = false;
  {
    auto host = From(L).fs_.Resolve(path);
    found = host.has_value();
    std::ifstream in;
    if (found) in.open(*host, std::ios::binary);
    opened = found && in.good();
    if (opened) {
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // The leading @ tells Lua the chunk name is a file name, so messages read "path:line:".
      const std::string name = std::string("@") + path;
      rc = luaL_loadbuffer(L, text.data(), text.size(), name.c_str());
    }
  }
  if (!found) return luaL_error(L, "cannot open %s: outside 0:/", path);
  if (!opened) return luaL_error(L, "cannot open %s", path);
  if (rc != LUA_OK) return lua_error(L);
  // The loaded function is on top, so base counts what lies below it. With only the path there,
  // base is 1; three results make the top 4, and 3 are returned.
  const int base = lua_gettop(L) - 1;
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - base;
}

int LuaRunner::LTimeMs(lua_State* L) {
  using namespace std::chrono;
  // Counts from the steady clock's own epoch, so only differences between two calls mean anything.
  lua_pushinteger(L, duration_cast<milliseconds>(Clock::now().time_since_epoch()).count());
  return 1;
}

}  // namespace korvato::sim
