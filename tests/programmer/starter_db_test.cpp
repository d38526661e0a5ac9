// The starter device database that ships with the program: every device
// loads in the desktop Lua state without a complaint, fills what the window
// needs, and gives a job script the Lua compiler accepts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <lua.hpp>
#include <regex>

#include "job_fixture.h"
#include "lua/desktop_lua.h"
#include "programmer/device_db.h"
#include "programmer/device_defaults.h"
#include "programmer/job_output.h"
#include "recording.h"
#include "scratch_dir.h"

namespace korvato {
namespace {

const std::string kStarter = KORVATO_STARTER_DB;

TEST(StarterDatabase, EveryDeviceLoadsAndMakesAJobLuacAccepts) {
  const DeviceDatabase db = DeviceDatabase::Load(kStarter + "/device.csv");
  ASSERT_GE(db.Rows().size(), 9u);
  test::RecordingLines out;
  test::RecordingUi ui;
  DesktopLua lua{out, ui};
  lua.SetFileRoot(kStarter + "/Programmer");
  const std::regex imagePath(R"(0:/KORVATO/Programmer/Algo/flashalgo-\d\d\.FLM)");
  test::ScratchDir scratch;

  for (const DeviceRow& row : db.Rows()) {
    SCOPED_TRACE(row.device);
    out.lines.clear();
    const auto d = LoadDeviceDefaults(lua, DeviceLuaPath(kStarter, row));
    ASSERT_TRUE(d);
    EXPECT_EQ(out.lines, std::vector<std::string>{});  // no "脚本错误", no file or Lua error
    EXPECT_EQ(d->chipType, "SWD");
    EXPECT_FALSE(d->notePc.empty());
    ASSERT_TRUE(d->flashAddress);
    ASSERT_FALSE(d->algorithms.empty());
    // Each algorithm the window offers names one of our images by its
    // instrument path.
    for (const std::string& name : d->algorithms) {
      lua_State* L = lua.State();
      ASSERT_EQ(lua_getglobal(L, name.c_str()), LUA_TSTRING) << name;
      EXPECT_TRUE(std::regex_match(lua_tostring(L, -1), imagePath)) << lua_tostring(L, -1);
      lua_pop(L, 1);
    }

    JobInputs in;
    in.manufacturer = row.manufacturer;
    in.series = row.series;
    in.device = row.device;
    in.deviceLuaFile = row.luaFile;
    in.chipType = d->chipType;
    in.rows[0] = {true, test::kFixtures + "/fw.bin", *d->flashAddress, d->algorithms.front(), d->eraseChipMode};
    in.note = row.device;
    in.tvcc = "3.3";
    in.verifyMode = int(d->verifyMode);
    in.obAddress = d->obAddress.value_or("");
    in.obMode = in.obAddress.empty() ? 0 : 1;  // a device without option bytes names no address
    in.obSecureOff = d->obSecureOff.value_or("");
    in.obSecureOn = d->obSecureOn.value_or("");
    in.resetMode = int(d->resetMode);
    in.delay0 = std::to_string(d->swdClockDelay0);
    in.delay1 = std::to_string(d->swdClockDelay1);
    in.resetDelay = std::to_string(d->swdResetDelay);
    in.powerOffTime1 = std::to_string(d->powerOffTime1);
    in.powerOffTime2 = std::to_string(d->powerOffTime2);
    in.powerOffTime3 = std::to_string(d->powerOffTime3);
    test::RecordingLines log;
    const JobOutcome job = GenerateJob(in, scratch.file(row.device), DefaultOutputFileName(row.device), log);
    ASSERT_TRUE(job.ok) << job.error;
    EXPECT_EQ(std::system((std::string(KORVATO_LUAC) + " -p '" + job.scriptPath + "'").c_str()), 0);
  }
}

}  // namespace
}  // namespace korvato
