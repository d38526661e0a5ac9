/*
 * Runs small scripts through DesktopLua::RunChunk and checks the returned LuaRunResult, the
 * globals left in the Lua state, and what the recording sink, UI and clock took in. The fixture
 * wires those recorders into a DesktopLua and creates its state, which then lives from chunk to
 * chunk until Create or Close, so a test can run one chunk and read its globals afterwards. The
 * first tests cover errors, nesting and the functions scripts can call. The derived limits fixture
 * then sets budgets and checks how time, memory, output and message boxes are bounded, and that
 * the state can still be used afterwards.
 */
#include "lua/desktop_lua.h"

#include <gtest/gtest.h>

#include <chrono>
#include <lua.hpp>
#include <thread>

#include "base/cp936.h"
#include "recording.h"

namespace korvato {
namespace {

using test::FakeClock;
using test::RecordingLines;
using test::RecordingUi;

class DesktopLuaTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test goes on with a state that was
  // not created.
  void SetUp() override { ASSERT_TRUE(lua.Create()); }

  // Runs `code` and returns the global `name` as Lua's tostring shows it,
  // with math.type appended for numbers ("0.0 float").
  std::string global(const std::string& name) {
    lua_State* L = lua.State();
    // getglobal pushes the value and luaL_tolstring pushes its text above it, so the value sits at
    // -2 and two pops restore the stack. The text is copied before the pop, because Lua's pointer
    // is good only while the string is on the stack.
    lua_getglobal(L, name.c_str());
    std::string text = luaL_tolstring(L, -1, nullptr);
    // Lua 5.3 treats 1 and 1.0 as equal, so the suffix is what tells an integer result from a
    // float one. A string of digits has type string and gets no suffix.
    if (lua_type(L, -2) == LUA_TNUMBER) text += lua_isinteger(L, -2) ? " integer" : " float";
    lua_pop(L, 2);
    return text;
  }

  // These three are handed to `lua` when it is constructed. Members are built in declaration order
  // and destroyed in reverse, so they must stay above it.
  RecordingLines out;
  RecordingUi ui;
  FakeClock clock;
  DesktopLua lua{out, ui, clock};
};

TEST_F(DesktopLuaTest, LoadErrorBecomesOneLineAndStateStaysUsable) {
  EXPECT_EQ(lua.RunChunk("x = "), LuaRunResult::Failed);
  ASSERT_EQ(out.lines.size(), 1u);
  EXPECT_EQ(out.lines[0], "[string \"x = \"]:1: unexpected symbol near <eof>");
  EXPECT_FALSE(lua.Running());

  // A successful run adds no line: the count below is still the one from the failed load.
  EXPECT_EQ(lua.RunChunk("x = 5"), LuaRunResult::Ok);
  EXPECT_EQ(global("x"), "5 integer");
  EXPECT_EQ(out.lines.size(), 1u);
}

TEST_F(DesktopLuaTest, RunTimeErrorsOfAnyKindBecomeOneLine) {
  // Three kinds of error value: an interpreter message with its position, a table that has no text
  // of its own, and a string raised at level 0, to which Lua adds no position.
  EXPECT_EQ(lua.RunChunk("local t = nil; t.x = 1"), LuaRunResult::Failed);
  EXPECT_EQ(lua.RunChunk("error({})"), LuaRunResult::Failed);
  // Error texts of device files are in code page 936; the box gets UTF-8.
  EXPECT_EQ(lua.RunChunk(Utf8ToCp936("error('芯片错误', 0)")), LuaRunResult::Failed);
  ASSERT_EQ(out.lines.size(), 3u);
  EXPECT_NE(out.lines[0].find("attempt to index a nil value (local 't')"), std::string::npos);
  EXPECT_EQ(out.lines[1], "(error object is a table value)");
  EXPECT_EQ(out.lines[2], "芯片错误");
  // Each failed run has to pop its error value, otherwise three of them would be left here.
  EXPECT_EQ(lua_gettop(lua.State()), 0);
}

TEST_F(DesktopLuaTest, ChunkResultsDoNotPileUpOnTheStack) {
  // If results were kept, three runs with three values each would leave nine on the stack.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lua.RunChunk("return 1, 2, 3"), LuaRunResult::Ok);
  EXPECT_EQ(lua_gettop(lua.State()), 0);
}

TEST_F(DesktopLuaTest, PrecompiledChunksAreRefused) {
  lua_State* L = lua.State();
  // Compiles without running, so `y` can get a value only if RunChunk accepts the dumped form.
  luaL_loadstring(L, "y = 1");
  std::string bytecode;
  lua_dump(
      L,
      [](lua_State*, const void* p, size_t n, void* ud) {
        // lua_dump may hand over the bytecode in several pieces, so they are appended. Returning 0
        // tells it to go on.
        static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
        return 0;
      },
      &bytecode, 1);
  // lua_dump leaves the function on the stack.
  lua_pop(L, 1);
  EXPECT_EQ(lua.RunChunk(bytecode), LuaRunResult::Failed);
  EXPECT_EQ(global("y"), "nil");
}

TEST_F(DesktopLuaTest, NestedRunFromAMessageBoxIsRefused) {
  // Both start at the opposite of the expected outcome, so the test also fails if the callback is
  // not run.
  LuaRunResult nested = LuaRunResult::Ok;
  bool recreated = true;
  // Runs while ShowMessage is still on the call stack of the outer chunk. Create has to refuse as
  // well, since replacing the state here would pull it away from under the running script.
  ui.whileShown = [&] {
    nested = lua.RunChunk("nested = 1");
    recreated = lua.Create();
  };
  EXPECT_EQ(lua.RunChunk("r = ShowMessage('a', 'shown')  after = 1"), LuaRunResult::Ok);
  EXPECT_EQ(nested, LuaRunResult::Refused);
  EXPECT_FALSE(recreated);
  EXPECT_EQ(ui.messages, std::vector<std::string>{"shown"});
  EXPECT_EQ(global("nested"), "nil");
  EXPECT_EQ(global("after"), "1 integer");
  EXPECT_EQ(global("r"), "0.0 float");
  // The guard is released afterwards.
  EXPECT_EQ(lua.RunChunk("later = 1"), LuaRunResult::Ok);
}

TEST_F(DesktopLuaTest, ShowMessageShowsItsLastArgumentAsText) {
  // With two arguments the 42 is shown, not the 'x'. A table and a missing argument both give an
  // empty text. No file name is passed to RunChunk, so the texts carry no line naming one.
  lua.RunChunk(Utf8ToCp936("ShowMessage('x', 42) ShowMessage({}) ShowMessage()"));
  lua.RunChunk(Utf8ToCp936("ShowMessage('提示')"));
  EXPECT_EQ(ui.messages, (std::vector<std::string>{"42", "", "", "提示"}));
}

TEST_F(DesktopLuaTest, RunWithoutStateIsRefused) {
  lua.Close();
  EXPECT_EQ(lua.RunChunk("x = 1"), LuaRunResult::NoState);
}

TEST_F(DesktopLuaTest, BaseLibraryIsThere) {
  lua.RunChunk("v = _VERSION  g = (_G == _ENV)  s = string.format('%d', 7)");
  EXPECT_EQ(global("v"), "Lua 5.3");
  EXPECT_EQ(global("g"), "true");
  EXPECT_EQ(global("s"), "7");
}

TEST_F(DesktopLuaTest, CheckRuntimeAgainstTheTickCount) {
  // The result is now minus start: 123456 - 123456 = 0 for `t`, and 123456 - 0 for a start of
  // zero. A missing argument and the string '100' count as zero too; a converted '100' would have
  // given 123356.
  clock.now = 123456;
  lua.RunChunk(
      "t = get_runtime()  small = check_runtime(t)  whole = check_runtime(0)"
      "  missing = check_runtime()  text = check_runtime('100')");
  EXPECT_EQ(global("t"), "123456.0 float");
  EXPECT_EQ(global("small"), "0.0 float");
  EXPECT_EQ(global("whole"), "123456.0 float");
  EXPECT_EQ(global("missing"), "123456.0 float");
  EXPECT_EQ(global("text"), "123456.0 float");

  // Across the wrap: now + (0xFFFFFFFF − start).
  clock.now = 5;
  // The start lies above now, so the wrap formula applies: 5 + (4294967295 - 4294967290) = 5 + 5 =
  // 10.
  lua.RunChunk("wrapped = check_runtime(4294967290)");
  EXPECT_EQ(global("wrapped"), "10.0 float");
}

TEST(DesktopLuaSystemClock, CheckRuntimeOfAFreshTickIsSmall) {
  RecordingLines out;
  RecordingUi ui;
  // No clock is passed, so the constructor's default one is in use and the test can check ranges
  // only, not exact values.
  DesktopLua lua(out, ui);
  ASSERT_TRUE(lua.Create());
  lua.RunChunk("t = get_runtime()  d = check_runtime(t)  z = check_runtime(0)");
  lua_State* L = lua.State();
  lua_getglobal(L, "t");
  lua_getglobal(L, "d");
  lua_getglobal(L, "z");
  // The absolute indexes 1 to 3 hold only because RunChunk leaves the stack empty.
  const double t = lua_tonumber(L, 1), d = lua_tonumber(L, 2), z = lua_tonumber(L, 3);
  EXPECT_GT(t, 0);
  EXPECT_LT(d, 1000);
  EXPECT_GE(z, t);
  EXPECT_LT(z - t, 1000);
}

TEST_F(DesktopLuaTest, DelaymsDropsTheFractionAndSleepsZeroForNonNumbers) {
  // 2.7 is cut to 2, while text, a negative number and a missing argument become 0. A zero delay
  // still reaches the clock, hence five entries for five calls.
  lua.RunChunk("delayms(2.7) delayms('abc') delayms(-5) delayms() delayms(30)");
  EXPECT_EQ(clock.sleeps, (std::vector<uint32_t>{2, 0, 0, 0, 30}));
}

TEST_F(DesktopLuaTest, PrintBuildsOneLineInTheOutputBox) {
  // Four spaces follow each argument, the last one included. nil, booleans and tables come out as
  // 0.000000, and a call without arguments still adds an empty line.
  lua.RunChunk(Utf8ToCp936("print('a', 1, 1.5, nil, true, {}, '中文')  print()"));
  ASSERT_EQ(out.lines.size(), 2u);
  EXPECT_EQ(out.lines[0], "a    1    1.5    0.000000    0.000000    0.000000    中文    ");
  EXPECT_EQ(out.lines[1], "");
}

TEST_F(DesktopLuaTest, ProgrammingStubsReturnTheirFixedFloats) {
  // `results` holds the returned values as Lua's tostring shows them, joined by spaces; an empty
  // text means no value is returned. Several calls leave out their arguments, so a stub that
  // insisted on them would fail here.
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
    // table.pack records the number of results in r.n, so "0.0 0.0" proves two values and ""
    // proves none. tostring keeps floats apart from integers, as an integer zero would read "0".
    const std::string code = std::string("local r = table.pack(") + c.call +
                             ") local s = {} for i = 1, r.n do s[i] = tostring(r[i]) end"
                             " result = table.concat(s, ' ')";
    ASSERT_EQ(lua.RunChunk(code), LuaRunResult::Ok) << c.call;
    EXPECT_EQ(global("result"), c.results) << c.call;
  }
}

class DesktopLuaLimitsTest : public DesktopLuaTest {
 protected:
  // Starts from a fresh DesktopLuaLimits, so fields other than these two go back to their defaults
  // on each call. The default for `bytes` is 64 * 1048576 = 67108864.
  void limit(uint32_t ms, std::size_t bytes = 64u << 20) {
    DesktopLuaLimits l;
    l.timeBudgetMs = ms;
    l.memoryLimitBytes = bytes;
    lua.SetLimits(l);
  }
};

TEST_F(DesktopLuaLimitsTest, LibrariesCalculateButRunNoProgramsAndTouchNoFiles) {
  const char* present[] = {"string.format", "table.concat", "math.floor",  "utf8.char", "coroutine.wrap",
                           "os.time",       "os.clock",     "os.date",     "pcall",     "load",
                           "dofile",        "loadfile",     "setmetatable"};
  const char* absent[] = {"io",        "package",    "require", "debug",     "os.execute",  "os.remove",
                          "os.rename", "os.tmpname", "os.exit", "os.getenv", "os.setlocale"};
  for (const char* name : present) {
    lua.RunChunk(std::string("kind = type(") + name + ")");
    EXPECT_EQ(global("kind"), name[0] == 'i' ? "table" : "function") << name;
  }
  for (const char* name : absent) {
    // The result is checked as well, because a failed chunk would leave `kind` at its earlier
    // value. A name such as os.execute yields nil without an error only while the `os` table
    // itself exists.
    EXPECT_EQ(lua.RunChunk(std::string("kind = type(") + name + ")"), LuaRunResult::Ok) << name;
    EXPECT_EQ(global("kind"), "nil") << name;
  }
  EXPECT_EQ(global("_VERSION"), "Lua 5.3");
  EXPECT_EQ(out.lines, std::vector<std::string>{});
}

TEST_F(DesktopLuaLimitsTest, LoadTakesTextOnly) {
  // Bytecode is turned down even when the script asks for mode 'b', with nil and a message instead
  // of a raised error. Source text loads under that same mode, and the fourth argument still sets
  // the environment, so `v` reads 8.
  lua.RunChunk(
      "local f = function() return 1 end"
      "  fn, err = load(string.dump(f))  fn2, err2 = load(string.dump(f), 'x', 'b')"
      "  text = load('return 7', 'x', 'b')()  env = load('return v', 'x', 't', {v = 8})()");
  EXPECT_EQ(global("fn"), "nil");
  EXPECT_NE(global("err").find("attempt to load a binary chunk"), std::string::npos) << global("err");
  EXPECT_EQ(global("fn2"), "nil");
  EXPECT_EQ(global("text"), "7 integer");
  EXPECT_EQ(global("env"), "8 integer");
}

TEST_F(DesktopLuaLimitsTest, EndlessChunksStopAtTheTimeLimit) {
  limit(100);
  // Each script tries another way to outlive a single error: catching it and looping again, losing
  // it inside a coroutine, or looping in the error handler itself. The last one is a tail call,
  // which reuses its frame, so no stack overflow would end it.
  const char* endless[] = {
      "while true do end",
      // pcall, coroutines and error handlers cannot catch the stop for good.
      "while true do pcall(function() while true do end end) end",
      "while true do coroutine.resume(coroutine.create(function() while true do end end)) end",
      "xpcall(function() while true do end end, function() while true do end end) while true do end",
      "xpcall(error, function() while true do end end)",
      "local function f() return f() end f()",
  };
  for (const char* code : endless) {
    out.lines.clear();
    // Reset for each script, so the call counted below comes from the run just made.
    ui.keptResponsive = 0;
    EXPECT_EQ(lua.RunChunk(code), LuaRunResult::Stopped) << code;
    ASSERT_EQ(out.lines.size(), 1u) << code;
    EXPECT_NE(out.lines[0].find("  运行超时(>100ms)，已停止"), std::string::npos) << out.lines[0];
    EXPECT_GE(ui.keptResponsive, 1) << code;
  }
  // Without a file name the line starts with Lua's name for the chunk, built from its source. With
  // one, as below, it starts with the plain path.
  EXPECT_EQ(out.lines[0], "[string \"local function f() return f() end f()\"]  运行超时(>100ms)，已停止");
  out.lines.clear();
  EXPECT_EQ(lua.RunChunk("x = 5", "/dev/files/a.lua"), LuaRunResult::Ok);
  EXPECT_EQ(global("x"), "5 integer");
  EXPECT_EQ(lua.RunChunk("while true do end", "/dev/files/a.lua"), LuaRunResult::Stopped);
  EXPECT_EQ(out.lines, std::vector<std::string>{"/dev/files/a.lua  运行超时(>100ms)，已停止"});
}

TEST_F(DesktopLuaLimitsTest, DelaymsSleepsInSlicesAndNeverPastTheTimeLimit) {
  limit(300);
  EXPECT_EQ(lua.RunChunk("delayms(1e9) after = 1"), LuaRunResult::Stopped);
  // Full use of the 300 ms would be six slices of 50. The lower bound of 250 leaves one slice of
  // slack for time the run spends outside the sleeps.
  uint32_t total = 0;
  for (uint32_t ms : clock.sleeps) {
    EXPECT_LE(ms, 50u);
    total += ms;
  }
  EXPECT_LE(total, 300u);
  EXPECT_GE(total, 250u);
  EXPECT_EQ(global("after"), "nil");
  // Catching the stop must not give the loop another full delay.
  EXPECT_EQ(lua.RunChunk("while true do pcall(delayms, 1e9) end"), LuaRunResult::Stopped);
  clock.sleeps.clear();
  EXPECT_EQ(lua.RunChunk("delayms(120)"), LuaRunResult::Ok);
  // 120 ms is cut into 50 + 50 and a remainder of 20.
  EXPECT_EQ(clock.sleeps, (std::vector<uint32_t>{50, 50, 20}));
}

TEST_F(DesktopLuaLimitsTest, MemoryLimitEndsTheChunkAndTheStateGoesOn) {
  // 8 << 20 is 8388608 bytes, the 8M in the message. The time budget is wide so that memory runs
  // out first.
  limit(10000, 8u << 20);
  const char* greedy[] = {
      "t = {} for i = 1, 1e8 do t[i] = i end",
      "s = string.rep('x', 1e9)",
      // Going over ends the chunk even when the script catches the error.
      "local ok = pcall(string.rep, 'x', 1e9) while true do end",
      "local t = {} for i = 1, 1e8 do t[#t + 1] = tostring(i) end",
  };
  for (const char* code : greedy) {
    out.lines.clear();
    EXPECT_EQ(lua.RunChunk(code, "big.lua"), LuaRunResult::Stopped) << code;
    EXPECT_EQ(out.lines, std::vector<std::string>{"big.lua  内存超限(>8M)，已停止"}) << code;
  }
  // The global table of the first case still holds most of the memory.
  EXPECT_EQ(lua.RunChunk("small = 1"), LuaRunResult::Ok);
  // A new state drops the large global, and a string of 2000000 bytes then fits below the 8388608.
  ASSERT_TRUE(lua.Create());
  EXPECT_EQ(lua.RunChunk("s = #string.rep('x', 2e6)"), LuaRunResult::Ok);
  EXPECT_EQ(global("s"), "2000000 integer");
}

TEST_F(DesktopLuaLimitsTest, MessageBoxTimeIsNotTheChunks) {
  limit(100);
  // The box stays open for 250 ms against a budget of 100. The loop after it gives the time check
  // a chance to act if that wait were counted.
  ui.whileShown = [] { std::this_thread::sleep_for(std::chrono::milliseconds(250)); };
  EXPECT_EQ(lua.RunChunk("ShowMessage('read me') for i = 1, 1000 do end after = 1"), LuaRunResult::Ok);
  EXPECT_EQ(global("after"), "1 integer");
}

TEST_F(DesktopLuaLimitsTest, OutputOfAChunkIsCappedWithOneLineSayingSo) {
  limit(60000);  // sanitizer builds print slowly
  const std::string cut = "loud.lua  输出过多，其余输出已省略";
  EXPECT_EQ(lua.RunChunk("for i = 1, 3e4 do print(i) end", "loud.lua"), LuaRunResult::Ok);
  // 30000 prints are asked for. The lines up to the cap are kept, one more says that output was
  // left out, and the chunk still ends with Ok.
  ASSERT_EQ(out.lines.size(), kChunkOutputLines + 1);
  EXPECT_EQ(out.lines[0], "1    ");
  EXPECT_EQ(out.lines.back(), cut);
  out.lines.clear();
  // The byte cap cuts this single long line to its exact size; the second print is replaced by the
  // notice.
  EXPECT_EQ(lua.RunChunk("print(('x'):rep(3e6)) print('after')", "loud.lua"), LuaRunResult::Ok);
  ASSERT_EQ(out.lines.size(), 2u);
  EXPECT_EQ(out.lines[0].size(), kChunkOutputBytes);
  EXPECT_EQ(out.lines[1], cut);
  // Each chunk has its own allowance; errors are cut, not dropped.
  out.lines.clear();
  EXPECT_EQ(lua.RunChunk("print('next') error(('e'):rep(1e7), 0)", "loud.lua"), LuaRunResult::Failed);
  ASSERT_EQ(out.lines.size(), 2u);
  EXPECT_EQ(out.lines[0], "next    ");
  EXPECT_EQ(out.lines[1], std::string(kLuaTextCutBytes, 'e') + "...");
}

TEST_F(DesktopLuaLimitsTest, MessageBoxesNameTheirFileAndAFloodOfThemStopsTheChunk) {
  limit(60000);  // only the count of boxes may stop these, however busy the machine
  EXPECT_EQ(lua.RunChunk("for i = 1, 100000 do ShowMessage('box ' .. i) end", "dev/boxes.lua"), LuaRunResult::Stopped);
  EXPECT_EQ(ui.messages, (std::vector<std::string>{"来自 dev/boxes.lua：\nbox 1", "来自 dev/boxes.lua：\nbox 2",
                                                   "来自 dev/boxes.lua：\nbox 3"}));
  EXPECT_EQ(out.lines, std::vector<std::string>{"dev/boxes.lua  消息框过多(>3)，已停止"});
  // pcall cannot get more boxes out of it, and a huge text is cut.
  ui.messages.clear();
  out.lines.clear();
  EXPECT_EQ(lua.RunChunk("for i = 1, 10 do pcall(ShowMessage, ('m'):rep(1e7)) end", "m.lua"), LuaRunResult::Stopped);
  ASSERT_EQ(ui.messages.size(), 3u);
  // The extra 100 bytes leave room for the line naming the file and the mark of the cut.
  EXPECT_LE(ui.messages[0].size(), kLuaTextCutBytes + 100);
  EXPECT_EQ(out.lines, std::vector<std::string>{"m.lua  消息框过多(>3)，已停止"});
}

TEST_F(DesktopLuaLimitsTest, AFailedAllocationEndsTheChunkWithALine) {
  // An output box that cannot take a long line, as a sink out of memory.
  struct RefusingSink : LineSink {
    std::vector<std::string> lines;
    void AddLine(const std::string& utf8) override {
      // The threshold lets the short notice about the stop through while the 5000 characters of
      // the print are refused.
      if (utf8.size() > 1000) throw std::bad_alloc();
      lines.push_back(utf8);
    }
  } refusing;
  // The fixture's own `lua` writes to `out`, so this test needs a second instance wired to the
  // refusing sink.
  DesktopLua state(refusing, ui, clock);
  ASSERT_TRUE(state.Create());
  EXPECT_EQ(state.RunChunk("print(('x'):rep(5000)) after = 1", "huge.lua"), LuaRunResult::Stopped);
  EXPECT_EQ(refusing.lines, std::vector<std::string>{"huge.lua  内存不足，已停止"});
  EXPECT_EQ(state.RunChunk("print('fine')"), LuaRunResult::Ok);
}

TEST_F(DesktopLuaLimitsTest, FinalizersAreRefusedOtherMetatablesWork) {
  // Lua runs finalizers with the hook off: one could loop for ever.
  EXPECT_EQ(lua.RunChunk("setmetatable({}, {__gc = function() while true do end end})"), LuaRunResult::Failed);
  ASSERT_EQ(out.lines.size(), 1u);
  EXPECT_NE(out.lines[0].find("__gc metamethods are not available here"), std::string::npos) << out.lines[0];
  // The missing key x goes through __index, which returns 'x' .. '!'.
  EXPECT_EQ(lua.RunChunk("t = setmetatable({}, {__index = function(_, k) return k .. '!' end})  v = t.x"),
            LuaRunResult::Ok);
  EXPECT_EQ(global("v"), "x!");
  EXPECT_TRUE(lua.Create());
}

}  // namespace
}  // namespace korvato
