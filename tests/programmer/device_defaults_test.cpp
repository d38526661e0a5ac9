#include "programmer/device_defaults.h"

#include <gtest/gtest.h>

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
  DeviceDefaults load(const std::string& path) {
    auto d = loadDeviceDefaults(lua, path);
    EXPECT_TRUE(d.has_value());
    return d.value_or(DeviceDefaults{});
  }
  std::string writeTemp(const std::string& name, const std::string& text) {
    const std::string path = scratch.file(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  test::ScratchDir scratch;
  test::RecordingSink out;
  test::RecordingUi ui;
  DesktopLua lua{out, ui};
};

TEST_F(DeviceDefaultsTest, ReadsEveryGlobalAfterConfigCpuAndPcDefault) {
  const DeviceDefaults d = load(device("ST/STM32F0/STM32F0XX.lua"));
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
  EXPECT_EQ(defaultOutputFileName("STM32F030C8"), "demo_STM32F030C8");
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
  ASSERT_EQ(out.lines.size(), 8u);
  EXPECT_NE(out.lines[0].find("global 'config_cpu'"), std::string::npos) << out.lines[0];
  EXPECT_NE(out.lines[1].find("global 'pc_default'"), std::string::npos) << out.lines[1];
  EXPECT_EQ(Strings(out.lines.begin() + 2, out.lines.end()),
            (Strings{"脚本错误 OB_ADDRESS", "脚本错误 OB_SECURE_OFF", "脚本错误 OB_SECURE_ON", "脚本错误 FLASH_ADDRESS",
                     "脚本错误 CHIP_TYPE", "脚本错误 NOTE_PC"}));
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
  EXPECT_EQ(out.lines.size(), 7u);
  EXPECT_EQ(d.powerOffTime3, 20);

  out.lines.clear();
  const std::string big = writeTemp("big_device.lua", std::string(2097153, '-'));
  load(big);
  ASSERT_FALSE(out.lines.empty());
  EXPECT_EQ(out.lines[0], big + "  文件过大(>2M)");
}

TEST_F(DeviceDefaultsTest, HostileDeviceFileCannotCrashTheReader) {
  const std::string path = writeTemp("hostile.lua",
                                     "CHIP_TYPE = 'SWD'\n"
                                     "setmetatable(_G, {__index = function() error('boom') end})\n"
                                     "function config_cpu() end  function pc_default() end\n");
  const DeviceDefaults d = load(path);
  EXPECT_EQ(d.chipType, "SWD");
  EXPECT_EQ(d.verifyMode, 1);
}

TEST_F(DeviceDefaultsTest, BusyStateIsNotRecreated) {
  lua.create();
  std::optional<DeviceDefaults> nested = DeviceDefaults{};
  ui.whileShown = [&] { nested = loadDeviceDefaults(lua, device("ST/STM8S/STM8S.lua")); };
  lua.runChunk("ShowMessage('x')");
  EXPECT_FALSE(nested);
}

}  // namespace
}  // namespace korvato
