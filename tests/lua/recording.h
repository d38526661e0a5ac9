#pragma once
// Recording fakes of the Lua environment's sinks and hooks.
#include <functional>
#include <string>
#include <vector>

#include "lua/desktop_lua.h"

namespace korvato::test {

struct RecordingLines : LineSink {
  std::vector<std::string> lines;
  void AddLine(const std::string& utf8) override { lines.push_back(utf8); }
};

struct RecordingUi : LuaUiHook {
  std::vector<std::string> messages;
  std::function<void()> whileShown;  // runs while the "box" is open
  int keptResponsive = 0;
  void ShowMessage(const std::string& utf8) override {
    messages.push_back(utf8);
    if (whileShown) whileShown();
  }
  void KeepResponsive() override { ++keptResponsive; }
};

struct FakeClock : LuaClock {
  uint32_t now = 0;
  std::vector<uint32_t> sleeps;
  uint32_t TickCount() override { return now; }
  void SleepMs(uint32_t ms) override { sleeps.push_back(ms); }
};

}  // namespace korvato::test
