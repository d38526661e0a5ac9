#include "lua/desktop_lua.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include "base/cp936.h"
#include "recording.h"

namespace korvato {
namespace {

using test::FakeClock;
using test::RecordingSink;
using test::RecordingUi;

class DesktopLuaTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(lua.create()); }

  // Runs `code` and returns the global `name` as Lua's tostring shows it,
  // with math.type appended for numbers ("0.0 float").
  std::string global(const std::string& name) {
    lua_State* L = lua.state();
    lua_getglobal(L, name.c_str());
    std::string text = luaL_tolstring(L, -1, nullptr);
    if (lua_type(L, -2) == LUA_TNUMBER) text += lua_isinteger(L, -2) ? " integer" : " float";
    lua_pop(L, 2);
    return text;
  }

  RecordingSink out;
  RecordingUi ui;
  FakeClock clock;
  DesktopLua lua{out, ui, clock};
};

TEST_F(DesktopLuaTest, LoadErrorBecomesOneLineAndStateStaysUsable) {
  EXPECT_EQ(lua.runChunk("x = "), LuaRunResult::Failed);
  ASSERT_EQ(out.lines.size(), 1u);
  EXPECT_EQ(out.lines[0], "[string \"x = \"]:1: unexpected symbol near <eof>");
  EXPECT_FALSE(lua.running());

  EXPECT_EQ(lua.runChunk("x = 5"), LuaRunResult::Ok);
  EXPECT_EQ(global("x"), "5 integer");
  EXPECT_EQ(out.lines.size(), 1u);
}

TEST_F(DesktopLuaTest, RunTimeErrorsOfAnyKindBecomeOneLine) {
  EXPECT_EQ(lua.runChunk("local t = nil; t.x = 1"), LuaRunResult::Failed);
  EXPECT_EQ(lua.runChunk("error({})"), LuaRunResult::Failed);
  // Error texts of device files are in code page 936; the box gets UTF-8.
  EXPECT_EQ(lua.runChunk(Utf8ToCp936("error('芯片错误', 0)")), LuaRunResult::Failed);
  ASSERT_EQ(out.lines.size(), 3u);
  EXPECT_NE(out.lines[0].find("attempt to index a nil value (local 't')"), std::string::npos);
  EXPECT_EQ(out.lines[1], "(error object is a table value)");
  EXPECT_EQ(out.lines[2], "芯片错误");
  EXPECT_EQ(lua_gettop(lua.state()), 0);
}

TEST_F(DesktopLuaTest, ChunkResultsDoNotPileUpOnTheStack) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lua.runChunk("return 1, 2, 3"), LuaRunResult::Ok);
  EXPECT_EQ(lua_gettop(lua.state()), 0);
}

TEST_F(DesktopLuaTest, PrecompiledChunksAreRefused) {
  lua_State* L = lua.state();
  luaL_loadstring(L, "y = 1");
  std::string bytecode;
  lua_dump(
      L,
      [](lua_State*, const void* p, size_t n, void* ud) {
        static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
        return 0;
      },
      &bytecode, 1);
  lua_pop(L, 1);
  EXPECT_EQ(lua.runChunk(bytecode), LuaRunResult::Failed);
  EXPECT_EQ(global("y"), "nil");
}

TEST_F(DesktopLuaTest, NestedRunFromAMessageBoxIsRefused) {
  LuaRunResult nested = LuaRunResult::Ok;
  bool recreated = true;
  ui.whileShown = [&] {
    nested = lua.runChunk("nested = 1");
    recreated = lua.create();
  };
  EXPECT_EQ(lua.runChunk("r = ShowMessage('a', 'shown')  after = 1"), LuaRunResult::Ok);
  EXPECT_EQ(nested, LuaRunResult::Refused);
  EXPECT_FALSE(recreated);
  EXPECT_EQ(ui.messages, std::vector<std::string>{"shown"});
  EXPECT_EQ(global("nested"), "nil");
  EXPECT_EQ(global("after"), "1 integer");
  EXPECT_EQ(global("r"), "0.0 float");
  // The guard is released afterwards.
  EXPECT_EQ(lua.runChunk("later = 1"), LuaRunResult::Ok);
}

TEST_F(DesktopLuaTest, ShowMessageShowsItsLastArgumentAsText) {
  lua.runChunk(Utf8ToCp936("ShowMessage('x', 42) ShowMessage({}) ShowMessage() ShowMessage('提示')"));
  EXPECT_EQ(ui.messages, (std::vector<std::string>{"42", "", "", "提示"}));
}

TEST_F(DesktopLuaTest, RunWithoutStateIsRefused) {
  lua.close();
  EXPECT_EQ(lua.runChunk("x = 1"), LuaRunResult::NoState);
}

TEST_F(DesktopLuaTest, BaseLibraryIsThere) {
  lua.runChunk("v = _VERSION  g = (_G == _ENV)  s = string.format('%d', 7)");
  EXPECT_EQ(global("v"), "Lua 5.3");
  EXPECT_EQ(global("g"), "true");
  EXPECT_EQ(global("s"), "7");
}

TEST_F(DesktopLuaTest, CheckRuntimeAgainstTheTickCount) {
  clock.now = 123456;
  lua.runChunk(
      "t = get_runtime()  small = check_runtime(t)  whole = check_runtime(0)"
      "  missing = check_runtime()  text = check_runtime('100')");
  EXPECT_EQ(global("t"), "123456.0 float");
  EXPECT_EQ(global("small"), "0.0 float");
  EXPECT_EQ(global("whole"), "123456.0 float");
  EXPECT_EQ(global("missing"), "123456.0 float");
  EXPECT_EQ(global("text"), "123456.0 float");

  // Across the wrap: now + (0xFFFFFFFF − start).
  clock.now = 5;
  lua.runChunk("wrapped = check_runtime(4294967290)");
  EXPECT_EQ(global("wrapped"), "10.0 float");
}

TEST(DesktopLuaSystemClock, CheckRuntimeOfAFreshTickIsSmall) {
  RecordingSink out;
  RecordingUi ui;
  DesktopLua lua(out, ui);
  ASSERT_TRUE(lua.create());
  lua.runChunk("t = get_runtime()  d = check_runtime(t)  z = check_runtime(0)");
  lua_State* L = lua.state();
  lua_getglobal(L, "t");
  lua_getglobal(L, "d");
  lua_getglobal(L, "z");
  const double t = lua_tonumber(L, 1), d = lua_tonumber(L, 2), z = lua_tonumber(L, 3);
  EXPECT_GT(t, 0);
  EXPECT_LT(d, 1000);
  EXPECT_GE(z, t);
  EXPECT_LT(z - t, 1000);
}

TEST_F(DesktopLuaTest, DelaymsDropsTheFractionAndSleepsZeroForNonNumbers) {
  lua.runChunk("delayms(2.7) delayms('abc') delayms(-5) delayms() delayms(30)");
  EXPECT_EQ(clock.sleeps, (std::vector<uint32_t>{2, 0, 0, 0, 30}));
}

TEST_F(DesktopLuaTest, PrintBuildsOneLineInTheOutputBox) {
  lua.runChunk(Utf8ToCp936("print('a', 1, 1.5, nil, true, {}, '中文')  print()"));
  ASSERT_EQ(out.lines.size(), 2u);
  EXPECT_EQ(out.lines[0], "a    1    1.5    0.000000    0.000000    0.000000    中文    ");
  EXPECT_EQ(out.lines[1], "");
}

TEST_F(DesktopLuaTest, ProgrammingStubsReturnTheirFixedFloats) {
  const struct {
    const char* call;
    const char* results;
  } cases[] = {
      {"pg_init(1, 2)", ""},
      {"pg_get_chip_id()", "0.0"},
      {"pg_write_mem(1, 'x')", "0.0"},
      {"pg_read_mem()", "0.0"},
      {"pg_write32(0x20000000, 1)", "0.0"},
      {"pg_read32(0x08000000)", "0.0 0.0"},
      {"pg_write16()", "0.0"},
      {"pg_read16()", "0.0 0.0"},
      {"pg_write8()", "0.0"},
      {"pg_read8()", "0.0 0.0"},
      {"pg_get_ext_id()", "0.0"},
      {"pg_load_algo_file('a')", "0.0"},
      {"pg_prog_file()", "0.0"},
      {"pg_prog_buf()", "0.0"},
      {"pg_prog_buf_ob()", "0.0"},
      {"pg_read_ob()", "0.0 0.0"},
      {"pg_reset(20)", ""},
      {"pg_detect_ic({}, 'x', 3)", "-1.0"},
      {"pg_erase_chip()", "0.0"},
      {"pg_erase_sector()", "0.0"},
      {"pg_print_text('x')", ""},
      {"pg_read_sn()", "0.0"},
      {"pg_write_sn()", "0.0"},
      {"pg_reload_var()", ""},
      {"pg_read_c_var('MultiProgMode')", "0.0"},
  };
  for (const auto& c : cases) {
    const std::string code = std::string("local r = table.pack(") + c.call +
                             ") local s = {} for i = 1, r.n do s[i] = tostring(r[i]) end"
                             " result = table.concat(s, ' ')";
    ASSERT_EQ(lua.runChunk(code), LuaRunResult::Ok) << c.call;
    EXPECT_EQ(global("result"), c.results) << c.call;
  }
}

}  // namespace
}  // namespace korvato
