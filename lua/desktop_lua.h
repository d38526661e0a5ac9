#pragma once
// The desktop Lua state: one Lua 5.3 state of the application's own, used to
// run device description files written for the instrument. The instrument's
// programming functions exist here as stubs with fixed results.
#include <cstdint>
#include <string>
#include <string_view>

#include "lua/line_sink.h"

struct lua_State;

namespace korvato {

// The message box of `ShowMessage`; it returns when the user has closed it.
class LuaUiHook {
 public:
  virtual ~LuaUiHook() = default;
  virtual void showMessage(const std::string& utf8) = 0;
};

// Tick count (milliseconds since the computer started, wrapping at 32 bits)
// and sleeping, injectable so that the wrap rule can be tested.
class LuaClock {
 public:
  virtual ~LuaClock() = default;
  virtual uint32_t tickCount() = 0;
  virtual void sleepMs(uint32_t ms) = 0;
};
LuaClock& systemLuaClock();

enum class LuaRunResult {
  Ok,
  Failed,   // load or run error; its message went to the output sink
  Refused,  // a chunk is already running (run guard)
  NoState,  // create() has not been called
};

class DesktopLua {
 public:
  // `output` is the Lua output box; errors and `print` lines go there.
  DesktopLua(LineSink& output, LuaUiHook& ui, LuaClock& clock = systemLuaClock());
  ~DesktopLua();
  DesktopLua(const DesktopLua&) = delete;
  DesktopLua& operator=(const DesktopLua&) = delete;

  // Closes any earlier state first. Both refuse (return false) while a
  // chunk runs: freeing the state under the running chunk would crash.
  bool create();
  bool close();
  bool isOpen() const { return L_ != nullptr; }
  // For readers of globals; null before create().
  lua_State* state() const { return L_; }

  // `text` is code page 936 source. Never throws; a nested call while a
  // chunk runs is refused without effect.
  LuaRunResult runChunk(std::string_view text);
  bool running() const { return guard_ != 0; }

  LineSink& output() { return output_; }
  LuaUiHook& ui() { return ui_; }
  LuaClock& clock() { return clock_; }

 private:
  LineSink& output_;
  LuaUiHook& ui_;
  LuaClock& clock_;
  lua_State* L_ = nullptr;
  int guard_ = 0;
};

}  // namespace korvato
