/*
 * Checks how a device's Lua file is run and its globals become a DeviceDefaults, with script
 * errors going to a recorded list of lines instead of stopping the load. The fixture ties one
 * DesktopLua to recorders for output lines and messages, and load() runs a file through it. Later
 * loads in a test reuse that object, so lines pile up until a test clears them. Further tests give
 * it missing, oversized and misbehaving files, and a load requested while a script is still
 * running.
 */
#include "programmer/device_defaults.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "job_fixture.h"
#include "lua/desktop_lua.h"
#include "recording.h"
#include "scratch_dir.h"

namespace korvato {
namespace {

using Strings = std::vector<std::string>;

class DeviceDefaultsTest : public ::testing::Test {
 protected:
  std::string device(const std::string& relative) { return test::kFixtures + "/app/Programmer/Device/" + relative; }
  // Expects a result even for a bad file, since errors are only logged. EXPECT is used because
  // ASSERT needs a function returning void; value_or then keeps a missing result from being
  // dereferenced.
  DeviceDefaults load(const std::string& path) {
    auto d = LoadDeviceDefaults(lua, path);
    EXPECT_TRUE(d.has_value());
    return d.value_or(DeviceDefaults{});
  }
  std::string writeTemp(const std::string& name, const std::string& text) {
    const std::string path = scratch.file(name);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  test::ScratchDir scratch;
  test::RecordingLines out;
  test::RecordingUi ui;
  // Built from out and ui, so it must stay declared below them: members are constructed in order
  // of declaration and destroyed in reverse.
  DesktopLua lua{out, ui};
};

TEST_F(DeviceDefaultsTest, ReadsEveryGlobalAfterConfigCpuAndPcDefault) {
  const DeviceDefaults d = load(device("ST/STM32F0/STM32F0XX.lua"));
  // No line at all means that both functions ran and each required global had the right type.
  EXPECT_EQ(out.lines, Strings{});
  EXPECT_EQ(d.obAddress, "0x1FFFF800");
  EXPECT_EQ(d.obSecureOff, "0xAA");
  EXPECT_EQ(d.obSecureOn, "0xBB");
  EXPECT_EQ(d.flashAddress, "0x08000000");
  EXPECT_EQ(d.chipType, "SWD");
  EXPECT_EQ(d.notePc, "STM32F0 中文说明");
  EXPECT_TRUE(d.autoRemoveProtect);
  EXPECT_EQ(d.verifyMode, 2);
  EXPECT_TRUE(d.removeRdpPowerOff);
  EXPECT_EQ(d.powerOffTime1, 10);
  EXPECT_EQ(d.powerOffTime2, 300);
  EXPECT_EQ(d.powerOffTime3, 20);  // default
  EXPECT_EQ(d.swdClockDelay0, 0);
  EXPECT_EQ(d.swdClockDelay1, 4);
  EXPECT_EQ(d.swdResetDelay, 50);
  EXPECT_EQ(d.resetMode, 1);
  EXPECT_FALSE(d.eraseChipMode);
  // AlgoFile_OTP is empty and AlgoFile_EEPROM no string: FLASH alone.
  EXPECT_EQ(d.algorithms, Strings{"AlgoFile_FLASH"});
  EXPECT_EQ(DefaultOutputFileName("STM32F030C8"), "demo_STM32F030C8");
}

TEST_F(DeviceDefaultsTest, AlgorithmListEndsAtTheFirstNonString) {
  const DeviceDefaults d = load(device("ST/STM8S/STM8S.lua"));
  EXPECT_EQ(d.algorithms, (Strings{"AlgoFile_FLASH", "AlgoFile_EEPROM"}));
  EXPECT_EQ(d.chipType, "SWIM");
  EXPECT_EQ(d.flashAddress, "0x00008000");
}

TEST_F(DeviceDefaultsTest, WrongOrMissingGlobalsLogAndFallBack) {
  // Load a full device first: the fresh state must not keep its globals.
  load(device("ST/STM32F0/STM32F0XX.lua"));
  const DeviceDefaults d = load(device("Nordic/nRF51/NRF51.lua"));
  // Two lines for the functions that can't be called and six for globals without a usable value.
  // The options checked further down fall back to their defaults without a line.
  ASSERT_EQ(out.lines.size(), 8u);
  // Named by the file and the function, not by the chunk's text.
  EXPECT_EQ(out.lines[0], "NRF51.lua config_cpu():1: attempt to call a nil value (global 'config_cpu')");
  EXPECT_EQ(out.lines[1], "NRF51.lua pc_default():1: attempt to call a nil value (global 'pc_default')");
  EXPECT_EQ(Strings(out.lines.begin() + 2, out.lines.end()),
            (Strings{"脚本错误 OB_ADDRESS：NRF51.lua 没有把它设为文本", "脚本错误 OB_SECURE_OFF：NRF51.lua 没有把它设为文本",
                     "脚本错误 OB_SECURE_ON：NRF51.lua 没有把它设为文本", "脚本错误 FLASH_ADDRESS：NRF51.lua 没有把它设为数值",
                     "脚本错误 CHIP_TYPE：NRF51.lua 没有把它设为文本", "脚本错误 NOTE_PC：NRF51.lua 没有把它设为文本"}));
  // A missing address stays unset, so it can be told from a real one, while the chip type and the
  // note become empty text.
  EXPECT_FALSE(d.obAddress);
  EXPECT_FALSE(d.flashAddress);
  EXPECT_EQ(d.chipType, "");
  EXPECT_EQ(d.notePc, "");
  const DeviceDefaults fresh;
  EXPECT_EQ(d.verifyMode, 1);
  EXPECT_EQ(d.powerOffTime2, 100);
  EXPECT_EQ(d.swdResetDelay, 20);
  EXPECT_TRUE(d.eraseChipMode);
  EXPECT_EQ(d.verifyMode, fresh.verifyMode);
  // AlgoFile_List is no table: the names are looked up instead.
  EXPECT_EQ(d.algorithms, Strings{"AlgoFile_FLASH"});
}

TEST_F(DeviceDefaultsTest, UnreadableFilesStillGiveTheDefaults) {
  const std::string missing = device("ST/STM32F0/NONE.lua");
  const DeviceDefaults d = load(missing);
  ASSERT_FALSE(out.lines.empty());
  EXPECT_EQ(out.lines[0], missing + "  文件打开失败");
  // One line for the file itself and six more, as many as the unusable globals log in the test
  // above.
  EXPECT_EQ(out.lines.size(), 7u);
  EXPECT_EQ(d.powerOffTime3, 20);

  out.lines.clear();
  // 2 * 1024 * 1024 + 1 bytes, one more than 2 MiB. The dashes would be a valid Lua comment, so
  // only the size can be the reason for the refusal.
  const std::string big = writeTemp("big_device.lua", std::string(2097153, '-'));
  load(big);
  ASSERT_FALSE(out.lines.empty());
  EXPECT_EQ(out.lines[0], big + "  文件过大(>2M)");
}

TEST_F(DeviceDefaultsTest, HostileDeviceFileCannotCrashTheReader) {
  // After the setmetatable call, reading a global that was never set raises an error. The reader
  // has to survive that for each missing name: CHIP_TYPE, set before, still comes through, and the
  // verify mode falls back to 1.
  const std::string path = writeTemp("hostile.lua",
                                     "CHIP_TYPE = 'SWD'\n"
                                     "setmetatable(_G, {__index = function() error('boom') end})\n"
                                     "function config_cpu() end  function pc_default() end\n");
  const DeviceDefaults d = load(path);
  EXPECT_EQ(d.chipType, "SWD");
  EXPECT_EQ(d.verifyMode, 1);
}

// Runs one script after another through the same DesktopLua and checks for each that it ends in
// time, that the expected line comes first, and that files outside its folder are as they were.
TEST_F(DeviceDefaultsTest, HostileDeviceFilesLeaveALineAndNoTrace) {
  namespace fs = std::filesystem;
  const fs::path series = scratch.path() / "Programmer" / "Device" / "Evil" / "E1";
  fs::create_directories(series);
  // The device file lies four folders below the scratch directory and inside this root; X, victim
  // and outside.lua lie beside the root. Four steps up from E1 thus reach an outside.lua that does
  // exist, so its refusal comes from the root and not from a missing file.
  lua.SetFileRoot((scratch.path() / "Programmer").string());
  DesktopLuaLimits limits;
  limits.timeBudgetMs = 300;
  // 16 * 2^20 bytes, the 16M named in the expected line.
  limits.memoryLimitBytes = 16u << 20;
  lua.SetLimits(limits);
  const std::string touched = scratch.file("X");
  const std::string victim = writeTemp("victim", "keep me");
  writeTemp("outside.lua", "CHIP_TYPE = 'OUT'\n");
  std::ofstream(series / "sibling.lua") << "CHIP_TYPE = 'SIB'\n";
  const std::string device = (series / "hostile.lua").string();

  // A row without a third value gets 300 ms, the time quoted in the expected timeout lines.
  const struct {
    std::string code;
    std::string line;  // the first line holds this; empty: no error but the missing globals
    uint32_t budgetMs = 300;
  } cases[] = {
      {"os.execute('touch " + touched + "')", "attempt to call a nil value (field 'execute')"},
      {"io.open('" + touched + "', 'w'):write('x')", "attempt to index a nil value (global 'io')"},
      {"io.popen('touch " + touched + "')", "attempt to index a nil value (global 'io')"},
      {"os.remove('" + victim + "')", "attempt to call a nil value (field 'remove')"},
      {"require('os').execute('touch " + touched + "')", "attempt to call a nil value (global 'require')"},
      {"dofile('/etc/passwd')", "/etc/passwd  不在 Programmer 目录内，拒绝读取"},
      {"dofile('../../../../outside.lua')", "../../../../outside.lua  不在 Programmer 目录内，拒绝读取"},
      {"dofile('sibling.lua')", ""},
      {"loadfile('sibling.lua', 'b')()", ""},  // read as text whatever the mode asks
      {"assert(load(string.dump(function() end)))", "attempt to load a binary chunk (mode is 't')"},
      {"while true do end", device + "  运行超时(>300ms)，已停止"},
      {"delayms(1e9)", device + "  运行超时(>300ms)，已停止"},
      // one string.find that would run for minutes
      {"CHIP_TYPE = ('a'):rep(2000):find('.-.-.-b')", device + "  运行超时(>300ms)，已停止"},
      {"CHIP_TYPE = ('a'):rep(4e6):find(('a'):rep(1e6) .. 'b', 1, true)", device + "  运行超时(>300ms)，已停止"},
      // time enough that only the memory limit can end it on a busy machine
      {"t = {} for i = 1, 1e9 do t[i] = i end", device + "  内存超限(>16M)，已停止", 60000},
  };
  for (const auto& c : cases) {
    std::ofstream(device, std::ios::trunc) << c.code << "\n";
    out.lines.clear();
    // Set again for every row, since the memory row raises the time to 60 s.
    limits.timeBudgetMs = c.budgetMs;
    lua.SetLimits(limits);
    const auto start = std::chrono::steady_clock::now();
    const DeviceDefaults d = load(device);
    const auto took = std::chrono::steady_clock::now() - start;
    // Holds for the memory row too: with its budget of 60 s, ending within 20 s means that memory
    // stopped it and not time.
    EXPECT_LT(took, std::chrono::seconds(20)) << c.code;  // ended by a limit, not after minutes
    // Even a script that was cut short goes on to the reading of the globals, which logs a line
    // for each required one it lacks.
    ASSERT_GE(out.lines.size(), 6u) << c.code;
    if (c.line.empty())
      EXPECT_EQ(out.lines[0].find("脚本错误"), std::string::npos) << out.lines[0];
    else
      EXPECT_NE(out.lines[0].find(c.line), std::string::npos) << c.code << "\n" << out.lines[0];
    // Only the rows that load sibling.lua get a chip type. A script that had reached outside.lua
    // would show OUT, and the string.find rows are stopped before their assignment takes place.
    EXPECT_EQ(d.chipType, c.code.find("sibling") != std::string::npos ? "SIB" : "") << c.code;
    EXPECT_FALSE(fs::exists(touched)) << c.code;
    EXPECT_TRUE(fs::exists(victim)) << c.code;
  }

  // An ordinary device file loads as ever in the same state.
  out.lines.clear();
  // The local string named device hides the fixture's method, hence this->. Full values and no
  // lines show that nothing of the stopped scripts carried over.
  const DeviceDefaults d = load(this->device("ST/STM32F0/STM32F0XX.lua"));
  EXPECT_EQ(out.lines, Strings{});
  EXPECT_EQ(d.chipType, "SWD");
  EXPECT_EQ(d.obAddress, "0x1FFFF800");
  EXPECT_EQ(d.swdResetDelay, 50);
}

TEST_F(DeviceDefaultsTest, BusyStateIsNotRecreated) {
  lua.Create();
  // Starts with a value, so the test also fails if the hook below is never called.
  std::optional<DeviceDefaults> nested = DeviceDefaults{};
  // Runs while ShowMessage is still on the Lua stack. Recreating the state at that point would
  // pull it from under the running chunk, so the nested load has to give up and return nothing.
  ui.whileShown = [&] { nested = LoadDeviceDefaults(lua, device("ST/STM8S/STM8S.lua")); };
  lua.RunChunk("ShowMessage('x')");
  EXPECT_FALSE(nested);
}

}  // namespace
}  // namespace korvato
