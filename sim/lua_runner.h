#pragma once
// The instrument's own Lua 5.3 state, run on a thread of its own so the
// instrument keeps answering while a program runs or waits. Chunks run one
// after another in the order they were handed in.
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "fs_root.h"
#include "link/bytes.h"

struct lua_State;
struct lua_Debug;

namespace korvato::sim {

// Where a chunk's prints go: datagrams to the requester's address (at the
// print port), and text lines on the serial line when it came over the pty.
struct PrintTarget {
  bool viaPty = false;
  in_addr requester{htonl(INADDR_LOOPBACK)};
};

// What the Lua functions reach of the instrument; called on the Lua thread.
class LuaHost {
 public:
  virtual ~LuaHost() = default;
  virtual void Print(const PrintTarget& target, const std::string& bytes) = 0;
  virtual bool ReadRegister(uint16_t reg, uint16_t& value) = 0;
  virtual bool WriteRegister(uint16_t reg, uint16_t value) = 0;
  virtual bool WriteCoil(uint16_t coil, bool level) = 0;
  virtual void Log(const std::string& line) = 0;
};

class LuaRunner {
 public:
  LuaRunner(LuaHost& host, const FsRoot& fs, int timeoutMs);
  ~LuaRunner();

  void Submit(Bytes text, std::string chunkName, PrintTarget target);
  // Throws away the state and everything queued (the instrument restarted).
  void Restart();
  void Stop();

 private:
  struct Job {
    Bytes text;
    std::string name;
    PrintTarget target;
  };
  void Run();
  void Execute(Job& job);
  void OpenState();
  void CloseState();
  // Called from the Lua functions.
  static LuaRunner& From(lua_State* L);
  static int LPrint(lua_State* L);
  static int LDelayMs(lua_State* L);
  static int LBeep(lua_State* L);
  static int LSetTvcc(lua_State* L);
  static int LRegRead(lua_State* L);
  static int LRegWrite(lua_State* L);
  static int LGpioWrite(lua_State* L);
  static int LGpioRead(lua_State* L);
  static int LDoFile(lua_State* L);
  static int LTimeMs(lua_State* L);
  static void Hook(lua_State* L, ::lua_Debug* ar);
  bool Expired() const;

  LuaHost& host_;
  const FsRoot& fs_;
  const int timeoutMs_;
  lua_State* L_ = nullptr;
  size_t luaMemory_ = 0;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Job> jobs_;
  bool stop_ = false;
  std::atomic<bool> abort_{false};  // stop or restart: the running chunk ends
  bool restart_ = false;
  PrintTarget current_;
  std::chrono::steady_clock::time_point deadline_;
  std::thread thread_;
};

}  // namespace korvato::sim
