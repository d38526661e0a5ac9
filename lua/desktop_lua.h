#pragma once
// The desktop Lua state: one Lua 5.3 state of the application's own, used to
// run device description files written for the instrument. The instrument's
// programming functions exist here as stubs with fixed results.
//
// Device files come from elsewhere and run as soon as a device is chosen, so
// the state cannot start programs or reach files outside the Programmer/ tree,
// loads no precompiled chunks, and every chunk is bounded in time and memory.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lua/line_sink.h"

struct lua_State;
struct lua_Debug;

namespace korvato {

// The message box of `ShowMessage`; it returns when the user has closed it.
class LuaUiHook {
 public:
  virtual ~LuaUiHook() = default;
  virtual void ShowMessage(const std::string& utf8) = 0;
  // Called every few tens of milliseconds while a chunk runs or sleeps, so
  // that the windows can repaint. It must not run user input.
  virtual void KeepResponsive() {}
};

// Tick count (milliseconds since the computer started, wrapping at 32 bits)
// and sleeping, injectable so that the wrap rule can be tested.
class LuaClock {
 public:
  virtual ~LuaClock() = default;
  virtual uint32_t TickCount() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
};
LuaClock& SystemLuaClock();

struct DesktopLuaLimits {
  uint32_t timeBudgetMs = 2000;              // one chunk, its delayms included
  std::size_t memoryLimitBytes = 64u << 20;  // the whole state
};

// What one chunk may print: past either, one line says the rest was cut.
inline constexpr std::size_t kChunkOutputBytes = 1u << 20;
inline constexpr std::size_t kChunkOutputLines = 10000;
// Message boxes one chunk may show; the next one stops it.
inline constexpr int kChunkMessageBoxes = 3;
// Time in message boxes that does not count against a chunk, at most.
inline constexpr std::chrono::seconds kChunkMessageWaitCap{60};
// A chunk's error message or box text longer than this is cut.
inline constexpr std::size_t kLuaTextCutBytes = 4096;

enum class LuaRunResult {
  Ok,
  Failed,   // load or run error; its message went to the output sink
  Stopped,  // ended at the time or memory limit; a line says which
  Refused,  // a chunk is already running (run guard)
  NoState,  // create() has not been called
};

class DesktopLua {
 public:
  // `output` is the Lua output box; errors and `print` lines go there.
  DesktopLua(LineSink& output, LuaUiHook& ui, LuaClock& clock = SystemLuaClock());
  ~DesktopLua();
  DesktopLua(const DesktopLua&) = delete;
  DesktopLua& operator=(const DesktopLua&) = delete;

  // The folder `dofile` and `loadfile` may read from (UTF-8); empty, the
  // default: none.
  void SetFileRoot(std::string folder) { fileRoot_ = std::move(folder); }
  const std::string& FileRoot() const { return fileRoot_; }
  // Takes effect with the next chunk.
  void SetLimits(const DesktopLuaLimits& limits) { limits_ = limits; }
  const DesktopLuaLimits& Limits() const { return limits_; }

  // Closes any earlier state first. Both refuse (return false) while a
  // chunk runs: freeing the state under the running chunk would crash.
  bool Create();
  bool Close();
  bool IsOpen() const { return L_ != nullptr; }
  // For readers of globals; null before create().
  lua_State* State() const { return L_; }

  // `text` is code page 936 source. `file` (UTF-8) is the device file the
  // chunk comes from: a limit line names it and relative `dofile` paths start
  // from its folder. `luaName` (UTF-8) is how Lua's error messages name the
  // chunk ("@file" or "=name"); empty: by its own first line. Never throws;
  // a nested call while a chunk runs is refused without effect.
  LuaRunResult RunChunk(std::string_view text, std::string_view file = {}, std::string_view luaName = {});
  bool Running() const { return guard_ != 0; }

  LineSink& Output() { return output_; }
  LuaUiHook& Ui() { return ui_; }
  LuaClock& HostClock() { return clock_; }

  // For the functions of the state (desktop_lua_*.cpp).
  static DesktopLua& Of(lua_State* L);
  const std::string& ChunkFile() const { return chunkFile_; }
  // What is left of the running chunk's time; 0 when none runs.
  uint32_t RemainingMs() const;
  // The running chunk reached a limit and is being ended.
  bool Stopped() const { return stop_ != Stop::None; }
  // Ends the running chunk (raises a Lua error) when it is past its time or
  // memory, as the count hook does; for C functions that run long, such as
  // the pattern matcher, which the hook cannot interrupt.
  void CheckLimits(lua_State* L);
  // Ends the running chunk at its time limit (raises a Lua error).
  [[noreturn]] void StopForTime(lua_State* L);
  // Time spent waiting for the user, not for the chunk, up to
  // kChunkMessageWaitCap a chunk.
  void ExcludeFromBudget(std::chrono::steady_clock::duration waited);
  // Charges work done in C to the chunk's step count; every few tens of
  // thousands of steps the limits are checked (may raise a Lua error).
  void SpendSteps(lua_State* L, std::ptrdiff_t steps);
  // Bytes a print of the running chunk may still add.
  std::size_t OutputRoom() const;
  // A printed line (code page 936); `cut`: it was shortened to OutputRoom().
  void PrintLine(const std::string& cp936, bool cut);
  // Counts a message box of the running chunk; past kChunkMessageBoxes the
  // chunk is stopped (raises a Lua error).
  void CountMessageBox(lua_State* L);
  // A failed allocation in the state's own C++ code ends the chunk.
  [[noreturn]] void StopForHostMemory(lua_State* L);
  // Calls KeepResponsive() when it is due.
  void KeepResponsiveIfDue();

 private:
  using Clock = std::chrono::steady_clock;
  enum class Stop { None, Time, Memory, HostMemory, MessageBoxes };

  static void* Allocate(void* ud, void* ptr, std::size_t oldSize, std::size_t newSize);
  static void CountHook(lua_State* L, lua_Debug* ar);
  void OpenLibraries();
  [[noreturn]] void StopNow(lua_State* L, Stop why);
  std::string ChunkName() const;
  std::string LimitLine() const;
  // A line for the output box that cannot throw: a sink out of memory loses it.
  void Say(const std::string& utf8) noexcept;

  LineSink& output_;
  LuaUiHook& ui_;
  LuaClock& clock_;
  lua_State* L_ = nullptr;
  int guard_ = 0;

  std::string fileRoot_;
  DesktopLuaLimits limits_;
  std::string chunkFile_;
  std::string_view chunkText_;
  Stop stop_ = Stop::None;
  std::ptrdiff_t stepsLeft_ = 0;
  std::size_t outputBytes_ = 0;
  std::size_t outputLines_ = 0;
  bool outputCut_ = false;
  int messageBoxes_ = 0;
  Clock::duration waited_{};
  Clock::time_point deadline_{};
  Clock::time_point lastKeepResponsive_{};
  // Memory of the state; the limit holds while a chunk runs (the readers'
  // few small strings afterwards must not fail outside protected mode).
  std::size_t used_ = 0;
  const void* refusedBlock_ = nullptr;  // Lua retries a refused block once
  std::size_t refusedSize_ = 0;
  bool refused_ = false;
};

}  // namespace korvato
