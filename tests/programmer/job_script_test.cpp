/*
 * Builds job scripts from the fixture and judges them in three ways: byte for byte against the
 * golden file, by the Lua compiler's parser, and by running them in a Lua state with stubbed
 * instrument functions. Running them shows which values the script really sets, so quoting and
 * number formats are tested by their effect rather than their spelling. Refused inputs must give
 * an error and no script bytes.
 */
#include "programmer/job_script.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <lua.hpp>

#include "base/cp936.h"
#include "job_fixture.h"
#include "scratch_dir.h"

namespace korvato {
namespace {

using test::fixtureJob;
using test::fixtureNames;

// The script in a plain Lua state whose instrument functions record what the
// script asks for. Globals are read back afterwards.
class ScriptRun {
 public:
  // The stubs come after luaL_openlibs, which would otherwise put the real dofile back. The
  // script's dofile calls then only record their paths, so no device file is needed.
  explicit ScriptRun(const std::string& script) : L(luaL_newstate()) {
    luaL_openlibs(L);
    luaL_dostring(L,
                  "dofiles = {}  function dofile(p) dofiles[#dofiles + 1] = p end"
                  "  function config_cpu() end  function pg_reload_var() end"
                  "  function config_fix_data() end  function pg_read_c_var(n) return 0 end");
    // The length is passed explicitly because a script may contain zero bytes. The call runs only
    // if loading succeeded; if either step fails, the message is on top of the stack.
    ok = luaL_loadbuffer(L, script.data(), script.size(), "job") == LUA_OK && lua_pcall(L, 0, 0, 0) == LUA_OK;
    if (!ok) error = lua_tostring(L, -1);
  }
  ~ScriptRun() { lua_close(L); }

  // A global (or an expression) as text, "nil" when missing.
  std::string value(const std::string& expression) {
    // tostring turns numbers, booleans and nil into text, so one helper serves all comparisons.
    const std::string code = "return tostring(" + expression + ")";
    if (luaL_dostring(L, code.c_str()) != LUA_OK) return "<error>";
    // Copied before the pop, as Lua may free the string once it is off the stack.
    std::string v = lua_tostring(L, -1);
    lua_pop(L, 1);
    return v;
  }

  lua_State* L;
  bool ok = false;
  std::string error;
};

// With -p the compiler only parses and writes no output. Call this inside a running test, since
// ScratchDir takes its name from the current one.
bool luacAccepts(const std::string& script, const std::string& name) {
  const test::ScratchDir scratch;
  const std::string path = scratch.file(name);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before luac opens it.
  std::ofstream(path, std::ios::binary) << script;
  const std::string command = std::string(KORVATO_LUAC) + " -p '" + path + "'";
  return std::system(command.c_str()) == 0;
}

TEST(JobScript, SwdScriptMatchesTheGoldenFile) {
  const JobScript script = BuildJobScript(fixtureJob(), fixtureNames());
  ASSERT_EQ(script.error, "");
  const std::string golden = test::readFile(test::kFixtures + "/golden_swd.lua");
  // readFile gives an empty string for a missing file, which should fail here and not as a
  // puzzling mismatch below.
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(script.bytes, golden);
}

TEST(JobScript, SwdAndSwimScriptsParseAndSetTheirVariables) {
  for (const char* type : {"SWD", "SWIM"}) {
    JobInputs in = fixtureJob();
    in.chipType = type;
    // Switches the option byte step off: OB_ENABLE and SECURE_ENABLE become 0, though the address
    // is still set.
    in.obMode = 0;
    const JobScript script = BuildJobScript(in, fixtureNames());
    ASSERT_EQ(script.error, "") << type;
    EXPECT_TRUE(luacAccepts(script.bytes, std::string(type) + ".lua")) << type;
    ScriptRun run(script.bytes);
    ASSERT_TRUE(run.ok) << run.error;
    const bool swd = std::string(type) == "SWD";
    EXPECT_EQ(run.value("SWD_CLOCK_DELAY"), swd ? "0" : "nil") << type;
    EXPECT_EQ(run.value("TVCC_VOLT"), "3.3");
    EXPECT_EQ(run.value("RESET_DELAY"), "20");
    EXPECT_EQ(run.value("VERIFY_MODE"), "2");
    EXPECT_EQ(run.value("OB_ENABLE"), "0");
    EXPECT_EQ(run.value("SECURE_ENABLE"), "0");
    EXPECT_EQ(run.value("OB_ADDRESS"), "0x1FFFF800");
    // Four entries for each enabled row, with the file name second and the address third. Two rows
    // make 8, so boot.bin is entry 6 and its address entry 7; the disabled row adds nothing.
    EXPECT_EQ(run.value("#TaskList"), "8");
    EXPECT_EQ(run.value("TaskList[6]"), "boot.bin");
    // Compared inside Lua as numbers, so the way the script writes the address does not matter.
    EXPECT_EQ(run.value("TaskList[7] == 0x0801abcd"), "true");
    // The part of the manufacturer in brackets is left out of the folder name: "ST(意法半导体)" gives
    // ST.
    EXPECT_EQ(run.value("dofiles[1]"), "0:/KORVATO/Programmer/Device/ST/STM32F0/STM32F0XX.lua");
    EXPECT_EQ(run.value("#dofiles"), "3");
  }
}

// Quotes, backslashes, line breaks, control bytes and Lua code in the inputs must come back
// unchanged as string values. If one broke out of its literal, the script would fail to parse or a
// variable would differ.
TEST(JobScript, HostileTextsStayTextsInTheScript) {
  JobInputs in = fixtureJob();
  in.manufacturer = "A\"B\\C(备注)";
  in.series = "S\" os.exit(1) --";
  in.device = "乗]]\n";  // trail byte 0x5C in code page 936
  in.note = "第一行\r\n第二行 \"引号\" \\";
  in.obSecureOff = "\"); os.exit(1); (\"";  // the address must be hexadecimal, the values are text
  in.obSecureOn = std::string("a\0b", 3);
  in.obSecureOn.push_back('\x01');
  auto names = fixtureNames();
  names[0] = "x\".bin";
  const JobScript script = BuildJobScript(in, names);
  ASSERT_EQ(script.error, "");
  EXPECT_TRUE(luacAccepts(script.bytes, "hostile.lua"));
  ScriptRun run(script.bytes);
  ASSERT_TRUE(run.ok) << run.error;
  // Reads the global with its length, because value() would stop at the zero byte in OB_SECURE_ON.
  // The script holds code page 936, so the expected text is converted first.
  const auto same = [&](const std::string& global, const std::string& utf8) {
    lua_getglobal(run.L, global.c_str());
    size_t n = 0;
    const char* s = lua_tolstring(run.L, -1, &n);
    const std::string value = s ? std::string(s, n) : "<nil>";
    lua_pop(run.L, 1);
    EXPECT_EQ(value, Utf8ToCp936(utf8)) << global;
  };
  same("MANUFACTURER", in.manufacturer);
  same("SERIAL", in.series);
  same("DEVICE", in.device);
  same("Note01", in.note);
  same("OB_SECURE_OFF", in.obSecureOff);
  same("OB_SECURE_ON", in.obSecureOn);
  EXPECT_EQ(run.value("TaskList[2]"), "x\".bin");
  EXPECT_EQ(run.value("dofiles[1]"),
            Utf8ToCp936("0:/KORVATO/Programmer/Device/A\"B\\C/S\" os.exit(1) --/STM32F0XX.lua"));
}

TEST(JobScript, RefusesWhatWouldChangeTheProgram) {
  // Every entry makes one change to a good job. "1e" is no number at all, while "1e3" is one but
  // not in whole-number form, so their messages differ. The voltage cases lie just outside 1.2 to
  // 5.0, and 0x100000000 is one more than 32 bits can hold.
  const struct {
    void (*change)(JobInputs&);
    const char* error;
  } cases[] = {
      {[](JobInputs& in) { in.chipType = "JTAG"; }, "不支持的 CHIP_TYPE = JTAG"},
      {[](JobInputs& in) { in.chipType = ""; }, "不支持的 CHIP_TYPE = "},
      {[](JobInputs& in) { in.tvcc = "3.3 os.exit()"; }, "数值无效 TVCC电压(V) = 3.3 os.exit()"},
      {[](JobInputs& in) { in.tvcc = ""; }, "数值无效 TVCC电压(V) = "},
      {[](JobInputs& in) { in.tvcc = "1.19"; }, "TVCC须在1.2V到5.0V之间 = 1.19"},
      {[](JobInputs& in) { in.tvcc = "5.01"; }, "TVCC须在1.2V到5.0V之间 = 5.01"},
      {[](JobInputs& in) { in.tvcc = "-3.3"; }, "TVCC须在1.2V到5.0V之间 = -3.3"},
      {[](JobInputs& in) { in.rows[2].inputFile = " "; }, "未选择数据文件 #3"},
      {[](JobInputs& in) { in.powerOffTime1 = "1\n"; }, "数值无效 写完OB延迟(ms) = 1\n"},
      {[](JobInputs& in) { in.powerOffTime2 = "+5"; }, "数值无效 断电时间(ms) = +5"},
      {[](JobInputs& in) { in.powerOffTime3 = "0x"; }, "数值无效 上电后等待(ms) = 0x"},
      {[](JobInputs& in) { in.delay0 = "1e"; }, "数值无效 SWD时钟延迟(单路) = 1e"},
      {[](JobInputs& in) { in.delay1 = "--"; }, "数值无效 SWD时钟延迟(1拖4) = --"},
      {[](JobInputs& in) { in.resetDelay = "20;x=1"; }, "数值无效 复位后延迟(ms) = 20;x=1"},
      // Times and delays: whole, not negative, within the job's limits.
      {[](JobInputs& in) { in.powerOffTime2 = "-5"; }, "断电时间(ms) 须为 0 … 60000 的整数 = -5"},
      {[](JobInputs& in) { in.powerOffTime2 = "2.5"; }, "断电时间(ms) 须为 0 … 60000 的整数 = 2.5"},
      {[](JobInputs& in) { in.resetDelay = "60001"; }, "复位后延迟(ms) 须为 0 … 60000 的整数 = 60001"},
      {[](JobInputs& in) { in.delay0 = "1e3"; }, "SWD时钟延迟(单路) 须为 0 … 1000 的整数 = 1e3"},
      {[](JobInputs& in) { in.delay1 = "1001"; }, "SWD时钟延迟(1拖4) 须为 0 … 1000 的整数 = 1001"},
      {[](JobInputs& in) { in.obAddress = "1FFFF800"; }, "OB地址 须为十六进制数（如 0x1FFFF800）= 1FFFF800"},
      {[](JobInputs& in) { in.obAddress = "0x1FFFF80G"; }, "OB地址 须为十六进制数（如 0x1FFFF800）= 0x1FFFF80G"},
      {[](JobInputs& in) { in.rows[2].address = "0x1_0000"; }, "数值无效 目标地址 #3 = 0x1_0000"},
      {[](JobInputs& in) { in.rows[2].address = "0x100000000"; }, "数值无效 目标地址 #3 = 0x100000000"},
      {[](JobInputs& in) { in.rows[0].algorithm = "AlgoFile_FLASH, os.exit()"; },
       "算法文件无效 #1 = AlgoFile_FLASH, os.exit()"},
      {[](JobInputs& in) { in.rows[0].algorithm = ""; }, "算法文件无效 #1 = "},
  };
  // A fresh fixture for each case keeps changes from adding up, so the error can only come from
  // the change just made.
  for (const auto& c : cases) {
    JobInputs in = fixtureJob();
    c.change(in);
    const JobScript script = BuildJobScript(in, fixtureNames());
    EXPECT_EQ(script.error, c.error);
    EXPECT_EQ(script.bytes, "");
  }
}

// The accepted side of the limits: spaces around a number, hexadecimal in either case and the top
// value 60000. The decimal address 134217728 equals 0x08000000.
TEST(JobScript, NumbersAcceptedUnquoted) {
  for (const char* text : {"0", " 12 ", "0x1F", "0XaB", "60000"}) {
    JobInputs in = fixtureJob();
    in.powerOffTime2 = text;
    in.rows[0].address = "134217728";
    const JobScript script = BuildJobScript(in, fixtureNames());
    EXPECT_EQ(script.error, "") << text;
    ScriptRun run(script.bytes);
    EXPECT_TRUE(run.ok) << text << ": " << run.error;
    // Lua evaluates the same input text, so the expected value needs no conversion in the test.
    EXPECT_EQ(run.value("POWEROFF_TIME2 == " + std::string(text)), "true") << text;
    EXPECT_EQ(run.value("TaskList[3] == 0x08000000"), "true");
  }
  for (const char* tvcc : {"1.2", "5", "5.0", " 3.3 "}) {
    JobInputs in = fixtureJob();
    in.tvcc = tvcc;
    EXPECT_EQ(BuildJobScript(in, fixtureNames()).error, "") << tvcc;
  }
  // The SWD clock delays do not matter for a SWIM target.
  JobInputs swim = fixtureJob();
  swim.chipType = "SWIM";
  swim.delay0 = "";
  EXPECT_EQ(BuildJobScript(swim, fixtureNames()).error, "");
}

}  // namespace
}  // namespace korvato
