/*
 * Checks the library functions of the desktop Lua state for two things: they give what the
 * standard library gives, and they cannot outrun the limits. For the first, ExpectSameAsStandard
 * runs one chunk in both states through RunAndRead and compares the text left in the global
 * `result`, error messages included. For the second, chunks go through DesktopLua::RunChunk under
 * a short time budget or a small memory limit, and the tests check the run result and the console
 * message. The time limit tests then run more code in the same state, which must still work after
 * a stop.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <lua.hpp>
#include <random>
#include <string>
#include <vector>

#include "lua/desktop_lua.h"
#include "recording.h"

namespace korvato {
namespace {

// Runs `code` in `L` (named by its text, as DesktopLua names a chunk) and
// returns the global `result`, or the load error.
std::string RunAndRead(lua_State* L, const std::string& code) {
  // The chunk name appears in error positions, so naming the chunk by its text gives both states
  // the same messages. If loading fails, the call is skipped; either failure leaves one error
  // value on the stack, which is popped below.
  if (luaL_loadbufferx(L, code.data(), code.size(), code.c_str(), "t") != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) {
    std::string error = lua_tostring(L, -1);
    lua_pop(L, 1);
    return "chunk failed: " + error;
  }
  lua_getglobal(L, "result");
  size_t len = 0;
  const char* s = lua_tolstring(L, -1, &len);
  // Copied before the pop, because the characters belong to Lua and may be collected once the
  // value leaves the stack. The explicit length keeps zero bytes inside the result.
  std::string text = s ? std::string(s, len) : "(no result)";
  lua_pop(L, 1);
  return text;
}

// Every result of a call with its type, or the error of the call.
constexpr char kShow[] =
    "local function show(...)"
    "  local parts = {}"
    "  for i = 1, select('#', ...) do"
    "    local v = select(i, ...)"
    "    parts[i] = (math.type(v) or type(v)) .. ':' .. tostring(v)"
    "  end"
    "  return table.concat(parts, ',')"
    "end ";

class DesktopLuaLibrariesTest : public ::testing::Test {
 protected:
  // A fresh pair of states for each test, so globals and limits set by one test do not reach
  // another.
  void SetUp() override {
    ASSERT_TRUE(lua.Create());
    standard = luaL_newstate();
    luaL_openlibs(standard);
  }
  void TearDown() override { lua_close(standard); }

  // The same chunk in the desktop state and in a state with the standard
  // library; both must give the same `result`.
  void ExpectSameAsStandard(const std::string& code, const std::string& what) {
    // Both runs start from the same source text, and the standard state decides what is right; no
    // expected value is written by hand.
    const std::string expected = RunAndRead(standard, code);
    EXPECT_EQ(RunAndRead(lua.State(), code), expected) << what;
    // A chunk with a syntax error would fail alike in both states and pass the comparison, so that
    // is ruled out here. Errors of the tested call don't trip this check: the chunk catches them
    // with pcall, and its text then starts with "boolean:false".
    EXPECT_EQ(expected.rfind("chunk failed", 0), std::string::npos) << what << ": " << expected;
  }

  // The three recorders come before `lua`, which is built from them. Members are destroyed in
  // reverse order, so they also outlive it.
  test::RecordingLines out;
  test::RecordingUi ui;
  test::FakeClock clock;
  DesktopLua lua{out, ui, clock};
  lua_State* standard = nullptr;
};

TEST_F(DesktopLuaLibrariesTest, OrdinaryStringWorkGivesWhatTheStandardLibraryGives) {
  // Each entry is a Lua expression. The failing ones matter as much as the others, since their
  // messages are compared too: 33 position captures, for example, are one more than the 32 that
  // Lua allows by default.
  const char* calls[] = {
      // anchors and plain search
      "('hello world'):find('^hello')",
      "('hello'):find('^ello')",
      "('hello'):find('llo$')",
      "('a$b'):find('$b')",
      "('a^b'):find('a^b')",
      "('a.b'):find('.', 1, true)",
      "('a+b'):find('+', 1, true)",
      "('abc'):find('b', -1)",
      "('abc'):find('b', -10)",
      "('abc'):find('', 10)",
      "('abc'):find('', 4)",
      "('abcabc'):find('ca')",
      "('a\\0b'):find('\\0')",
      "('a\\0b'):find('b', 1, true)",
      "('aaab'):find('aab')",
      // classes and sets
      "('x=0x1F;'):match('0x(%x+)')",
      "('[x]'):match('[%[%]]+')",
      "('a-z'):match('[a%-z]+')",
      "('^x'):match('[%^x]+')",
      "('\\200\\201a'):match('[\\128-\\255]+')",
      "('a\\0b'):find('%z')",
      "('Tab\\tHere 42!'):match('%u%l+%s%a+%s(%d+)(%p)')",
      "('  x'):match('%S')",
      "('a_1'):match('[%w_]+')",
      "('abc'):match('[^b]+', 2)",
      "('x9'):match('%D%d')",
      // quantifiers
      "('aaa'):match('a-b')",
      "('aaab'):match('a-b')",
      "('aaa'):match('a*')",
      "('aaa'):match('a+')",
      "('ab'):match('a?b')",
      "('b'):match('a?b')",
      "('<a><b>'):match('<(.-)>')",
      "('<a><b>'):match('<(.*)>')",
      "string.match('  trim me  ', '^%s*(.-)%s*$')",
      // captures, position captures, back references
      "('key = value'):match('(%w+)%s*=%s*(%w+)')",
      "('hello'):find('(l)(l)')",
      "('hello'):match('()ll()')",
      "string.find('abc', '()')",
      "('\"hi\" and \"ho\"'):match('([\"\\'])(.-)%1')",
      "('abab'):find('(ab)%1')",
      "('((x))'):match('((%(*)x)')",
      // balance and frontier
      "('f(a(b)c)d'):match('%b()')",
      "('[[x]]'):find('%b[]')",
      "('(('):find('%b()')",
      "('THE (quick) fox'):gsub('%f[%a]%a+', 'W')",
      "('hello world'):find('%f[%w]%w+', 2)",
      "('x1 22 y3'):gsub('%f[%d]%d+%f[%D]', '#')",
      // gsub with string, number, table and function replacements
      "('hello world'):gsub('o', '0')",
      "('hello world'):gsub('o', '0', 1)",
      "('abc'):gsub('', '-')",
      "('abc'):gsub('%w', '%0%0')",
      "('hello world'):gsub('(%w+) (%w+)', '%2 %1')",
      "('x'):gsub('x', '%%')",
      "('abc'):gsub('()', '%1')",
      "('  a b'):gsub('^%s*', '')",
      "('abc'):gsub('b', 5)",
      "('$name is $age'):gsub('%$(%w+)', {name = 'Bob', age = 42})",
      "('abc'):gsub('%w', {a = false, b = 'B'})",
      "('abc'):gsub('%w', function(c) return c:upper() .. '.' end)",
      "('abc'):gsub('%w', function() end)",
      "('a,b,,c'):gsub(',', ';', 0)",
      "('abc'):gsub('.', {}, 2.0)",
      // gmatch loops
      "(function() local t = {} for k, v in ('a=1, b=2'):gmatch('(%w+)=(%w+)') do t[#t + 1] = k .. v end"
      "  return table.concat(t, ';') end)()",
      "(function() local t = {} for w in ('one two  three'):gmatch('%a+') do t[#t + 1] = w end"
      "  return table.concat(t, '|') end)()",
      "(function() local n = 0 for _ in ('abc'):gmatch('') do n = n + 1 end return n end)()",
      "(function() local t = {} for p, w in ('^a^a'):gmatch('()(^a)') do t[#t + 1] = p .. w end"
      "  return table.concat(t) end)()",
      "(function() local t = {} for a in ('abc'):gmatch('.-') do t[#t + 1] = '<' .. a .. '>' end"
      "  return table.concat(t) end)()",
      // errors
      "('x'):find('[a')",
      "('x'):find('%')",
      "('x'):find('(()')",
      "('x'):find('x)')",
      "('x'):match('%1')",
      "('x'):gsub('x', '%2')",
      "('x'):gsub('x', '%z')",
      "('x'):gsub('x', {x = {}})",
      "('x'):gsub('x', true)",
      "string.find()",
      "('x'):find('%b')",
      "('x'):find('%f')",
      "('x'):find(('()'):rep(33))",
      "('a'):rep(300):match(('a?'):rep(300) .. ('a'):rep(300))",
      "string.gmatch('x')",
      // rep and the functions that are not replaced
      "string.rep('x', -1)",
      "string.rep('ab', 3, ',')",
      "string.rep('', 5)",
      "string.rep('x', 0, ',')",
      "string.rep('x', 1e10)",
      "string.rep('x', 3.5)",
      "#string.rep('ab', 1000, '')",
      "string.rep('', 3, ',')",
      "string.format('%5.2f|%-4d|%q|%x|%s', 3.14159, 7, 'a\\n\"b', 255, nil)",
      "('hello'):sub(2, -2)",
      "('hello'):byte(1, -1)",
      "string.char(72, 105)",
      "('MiXed'):upper()",
      "('MiXed'):lower()",
  };
  // pcall puts its status first and show adds the type of each value, so 2 and 2.0 differ. For
  // ('hello'):find('llo$') the text is "boolean:true,integer:3,integer:5".
  for (const char* call : calls)
    ExpectSameAsStandard(std::string(kShow) + "result = show(pcall(function() return " + call + " end))", call);
}

TEST_F(DesktopLuaLibrariesTest, TableFunctionsGiveWhatTheStandardLibraryGives) {
  // `list(t)` shows the table's array part.
  const std::string list =
      "local function list(t) local s = {} for i = 1, #t do s[i] = tostring(t[i]) end"
      "  return table.concat(s, ',') end ";
  // In the sort of 3000 values, 3001 is prime, so (i * 7919) % 3001 gives each number from 1 to
  // 3000 once and the ends must be 1 and 3000. In the proxy entry p itself stays empty: store goes
  // from 4,1,3 to 1,3,4 by sort, 9,1,3,4 by insert, 9,3,4 by remove (which returns 1) and 9,3,9,3
  // by move.
  const char* calls[] = {
      "(function() local t = {5, 2, 8, 1, 9, 3} table.sort(t) return list(t) end)()",
      "(function() local t = {5, 2, 8, 1} table.sort(t, function(a, b) return a > b end) return list(t) end)()",
      "(function() local t = {'b', 'a', 'c', 'B'} table.sort(t) return list(t) end)()",
      "(function() local t = {} for i = 1, 3000 do t[i] = (i * 7919) % 3001 end table.sort(t)"
      "  for i = 2, #t do assert(t[i - 1] <= t[i]) end return t[1], t[3000] end)()",
      "table.sort({1, 2, 3, 4, 5}, function() return true end)",
      "table.sort({1, 'x', 2})",
      "table.sort({3, 1}, 5)",
      "(function() local t = {1, 2, 3} table.insert(t, 4) table.insert(t, 1, 0) table.insert(t, 3, 'x')"
      "  return list(t) end)()",
      "table.insert({1}, 5, 2)",
      "table.insert({1}, 1, 2, 3)",
      "table.insert(5, 1)",
      "(function() local t = {1, 2, 3, 4} local a = table.remove(t) local b = table.remove(t, 1)"
      "  return a, b, list(t) end)()",
      "table.remove({})",
      "table.remove({}, 0)",
      "table.remove({1, 2}, 3)",
      "table.remove({1, 2}, 4)",
      "list(table.move({1, 2, 3, 4, 5}, 2, 4, 1))",
      "list(table.move({1, 2, 3, 4, 5}, 1, 3, 2))",
      "list(table.move({1, 2, 3}, 1, 3, 3, {}))",
      "list(table.move({1, 2}, 3, 1, 1))",
      "table.move({}, math.mininteger, math.maxinteger, 1)",
      "table.move({1}, 1, 2, math.maxinteger)",
      "table.concat({1, 2, 'x', 3.5}, ', ')",
      "table.concat({1, 2, 3, 4}, '-', 2, 3)",
      "table.concat({}, 'x')",
      "table.concat({1, {}, 3})",
      "table.concat({1, 2}, '', 3, 2)",
      "table.unpack({1, 2, 3})",
      "table.unpack({1, 2, 3}, 2)",
      "table.unpack({1, 2, 3}, -1, 1)",
      "table.unpack({}, 1, 1e8)",
      "select('#', table.unpack({}, 3, 2))",
      // a proxy table: every access through metamethods
      "(function() local store = {4, 1, 3}"
      "  local p = setmetatable({}, {__index = store, __newindex = store, __len = function() return #store end})"
      "  table.sort(p) table.insert(p, 1, 9) local r = table.remove(p, 2) table.move(p, 1, 2, 3)"
      "  return r, table.concat(p, ' '), list(store) end)()",
  };
  for (const char* call : calls)
    ExpectSameAsStandard(std::string(kShow) + list + "result = show(pcall(function() return " + call + " end))", call);
}

// Small random patterns over a small alphabet reach the corners of the
// matcher that a hand-written table misses.
TEST_F(DesktopLuaLibrariesTest, GeneratedPatternsMatchAsInTheStandardLibrary) {
  // Lone brackets, a bare % and a back reference without a capture are included on purpose: many
  // patterns come out malformed, and both libraries must reject them with the same words.
  const std::vector<std::string> items = {"a", "b", ".",  "%a",   "%d",    "%s",     "[ab]", "[^a]", "[a-c]", "%(",
                                          "(", ")", "()", "%b()", "%f[a]", "%f[^a]", "%1",   "$",    "^",     "%"};
  // The empty suffix is listed three times so that unrepeated items stay common among the
  // quantified ones.
  const std::vector<std::string> suffixes = {"", "", "", "*", "+", "-", "?"};
  // The length is given because the text contains a zero byte, at which a plain conversion from
  // the literal would stop.
  const std::string subjectChars("aab(c)1 \0.", 10);
  // A fixed seed, so a case that fails comes back when the test is run again.
  std::mt19937 random(20261230);
  auto pick = [&](std::size_t n) { return std::size_t(random() % n); };

  lua_State* states[] = {lua.State(), standard};
  // Leaves a table on each stack. It is at index -2 once a string is pushed above it, which the
  // lua_rawseti calls below rely on.
  for (lua_State* L : states) lua_createtable(L, 0, 0);
  for (int i = 1; i <= 3000; ++i) {
    std::string pattern, subject;
    // One to five items for the pattern; the subject below has 0 to 11 characters, so empty
    // subjects occur as well.
    for (std::size_t n = 1 + pick(5); n > 0; --n)
      pattern += items[pick(items.size())] + suffixes[pick(suffixes.size())];
    for (std::size_t n = pick(12); n > 0; --n) subject += subjectChars[pick(subjectChars.size())];
    for (lua_State* L : states) {
      lua_pushlstring(L, subject.data(), subject.size());
      // Subjects go to odd indexes and patterns to even ones: case 1 fills 1 and 2, case 3000
      // fills 5999 and 6000. The Lua loop reads them back in steps of two.
      lua_rawseti(L, -2, 2 * i - 1);
      lua_pushlstring(L, pattern.data(), pattern.size());
      lua_rawseti(L, -2, 2 * i);
    }
  }
  // Takes the table off the stack again. Handing the cases over as data spares quoting the
  // patterns and zero bytes in Lua source.
  for (lua_State* L : states) lua_setglobal(L, "cases");
  // All cases run in one chunk, with one output line per case. Each call has its own pcall so that
  // a bad pattern ends only that call, and `words` keeps the gmatch results found before an error.
  ExpectSameAsStandard(std::string(kShow) +
                           "local lines = {}"
                           "for i = 1, #cases, 2 do"
                           "  local s, p = cases[i], cases[i + 1]"
                           "  local words = {}"
                           "  local ok, err = pcall(function()"
                           "    for a, b in s:gmatch(p) do words[#words + 1] = tostring(a) .. '/' .. tostring(b) end"
                           "  end)"
                           "  lines[#lines + 1] = table.concat({show(pcall(string.find, s, p)),"
                           "    show(pcall(string.match, s, p, 2)), show(pcall(string.gsub, s, p, '<%0>')),"
                           "    show(pcall(string.gsub, s, p, string.upper)), table.concat(words, ' '),"
                           "    tostring(ok), tostring(err)}, ' ; ')"
                           "end "
                           "result = table.concat(lines, '\\n')",
                       "generated patterns");
}

TEST_F(DesktopLuaLibrariesTest, SlowPatternsStopAtTheTimeLimitAndTheStateGoesOn) {
  DesktopLuaLimits limits;
  // Set after SetUp has created the state, and only the time budget is changed; the memory limit
  // keeps its default.
  limits.timeBudgetMs = 200;
  lua.SetLimits(limits);
  // These patterns fail only after trying every split. In ('a'):rep(2000):find('.-.-.-b') the
  // start and the ends of three lazy runs can be chosen in about 2000^4 / 24 ways, some 7e11, and
  // no b is ever found.
  const char* slow[] = {
      "('a'):rep(2000):find('.-.-.-b')",
      "string.match(('a'):rep(2000), ('.-'):rep(12) .. 'b')",
      "for _ in ('a'):rep(5000):gmatch('.-.-.-b') do end",
      "('a'):rep(5000):gsub('.-.-.-b', '')",
      "('a'):rep(5000):gsub('a*a*a*b', function() end)",
      // a plain search that compares almost all of the needle at each place
      "local s = ('a'):rep(4e6) s:find(('a'):rep(1e6) .. 'b', 1, true)",
      "local s = ('a'):rep(4e6) s:find(('a'):rep(1e6) .. 'b')",
      "(('('):rep(1e5)):find('%b()')",
      "(('a'):rep(2e4)):find('(a*)%1%1b')",
      // many empty matches, each with a long replacement that adds nothing
      "('x'):rep(1e5):gsub('', ('%0'):rep(1e5))",
      "(function() for i = 1, 1e9 do ('x'):rep(1e6, '') end end)()",
      // a caught stop is still a stop
      "pcall(string.find, ('a'):rep(2000), '.-.-.-b') while true do end",
  };
  for (const char* code : slow) {
    // Both records are cleared for each entry, because the checks below want exactly one message
    // and at least one sign of a responsive UI from this run alone.
    out.lines.clear();
    ui.keptResponsive = 0;
    // Real elapsed time is measured, not the fixture's FakeClock.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(lua.RunChunk(code, "slow.lua"), LuaRunResult::Stopped) << code;
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(200 + 3000)) << code;  // late only by a busy machine
    EXPECT_EQ(out.lines, std::vector<std::string>{"slow.lua  运行超时(>200ms)，已停止"}) << code;
    EXPECT_GE(ui.keptResponsive, 1) << code;
    // No new Create in between: the stopped state itself must still run a chunk and match a
    // pattern.
    EXPECT_EQ(lua.RunChunk("ok = ('a=1'):match('(%w+)=(%d)')"), LuaRunResult::Ok) << code;
  }
  // An iterator made by a stopped chunk runs in the next one, with its own time.
  EXPECT_EQ(lua.RunChunk("it = ('a'):rep(2000):gmatch('.-.-.-b')"), LuaRunResult::Ok);
  // gmatch only prepares the search, so the chunk before ends in time. The matching starts here,
  // inside a C function that an earlier chunk created, and must be held to this chunk's budget.
  EXPECT_EQ(lua.RunChunk("it()"), LuaRunResult::Stopped);
}

TEST_F(DesktopLuaLibrariesTest, OnePassFunctionsOverLongStringsStopAtTheTimeLimit) {
  DesktopLuaLimits limits;
  limits.timeBudgetMs = 200;
  lua.SetLimits(limits);
  // Each call is one instruction for the count hook but a pass over 10 MB.
  const std::string big = "local s = ('a'):rep(1e7) ";
  // The entries for string.char and s:byte use 1e5 elements instead of 1e7, because each element
  // becomes a value on the Lua stack, whose size is limited. The two compared strings have equal
  // length and differ in the last byte only, so == has to read all 20 million bytes before it.
  const std::string slow[] = {
      big + "while true do utf8.len(s) end",
      big + "while true do s:reverse() end",
      big + "while true do s:upper() end",
      big + "while true do s:lower() end",
      big + "while true do string.format('%s', s) end",
      big + "while true do s:sub(2) end",
      big + "while true do string.pack('s', s) end",
      big + "while true do tonumber(s) end",
      big + "while true do utf8.offset(s, -1) end",
      "local t = {} for i = 1, 1e5 do t[i] = 65 end while true do string.char(table.unpack(t)) end",
      "local s = ('a'):rep(1e5) while true do s:byte(1, -1) end",
      // two long strings compared: one instruction, no C function at all
      "local a, b = ('a'):rep(2e7) .. 'b', ('a'):rep(2e7) .. 'c' while true do local x = a == b end",
      big + "while true do print(s, s, s, s) end",
  };
  for (const std::string& code : slow) {
    out.lines.clear();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(lua.RunChunk(code, "slow.lua"), LuaRunResult::Stopped) << code;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200 + 3000)) << code;  // late only by a busy machine
    // Garbage of big strings can reach the memory limit first: stopped either way.
    ASSERT_FALSE(out.lines.empty()) << code;
    // Only the last line is checked, since the entry with print adds lines of its own before the
    // stop message.
    EXPECT_TRUE(out.lines.back() == "slow.lua  运行超时(>200ms)，已停止" ||
                out.lines.back() == "slow.lua  内存超限(>64M)，已停止")
        << code << ": " << out.lines.back();
  }
  // Ordinary use of the same functions is unchanged.
  ExpectSameAsStandard(
      kShow + std::string("result = show(('Ab'):upper(), ('x'):rep(3):reverse(), utf8.len('\\u{4e2d}a'),"
                          " ('abc'):sub(2), ('abc'):byte(1, -1), string.format('%5.1f|%q', 1.25, 'a\\n'),"
                          " tonumber('0x10'), tostring(12), utf8.char(72, 0x4e2d), #string.pack('i4', 7))"),
      "counted functions");
}

TEST_F(DesktopLuaLibrariesTest, TableLoopsInCStopAtTheTimeLimit) {
  DesktopLuaLimits limits;
  limits.timeBudgetMs = 200;
  lua.SetLimits(limits);
  // Metamethods written in C run no Lua instruction that the count hook sees.
  const std::string proxy =
      "local p = setmetatable({}, {__len = function() return 2^30 end, __index = rawlen, __newindex = rawequal}) ";
  // The proxy claims 2^30 elements, which is still below the size at which table.sort refuses an
  // array. Its reads call rawlen(p), which is 0, and its writes call rawequal and are dropped, so
  // the loops run long without storing anything. The first two entries cover both copy directions:
  // overlapping ranges in one table must be copied from the end, a separate target can be filled
  // from the start.
  const std::string slow[] = {
      "table.move({}, 1, 1e12, 2)",    "table.move({}, 1, 1e12, 2, {})", proxy + "table.remove(p, 1)",
      proxy + "table.insert(p, 1, 0)", proxy + "table.sort(p)",          proxy + "table.move(p, 1, #p, 2)",
  };
  for (const std::string& code : slow) {
    out.lines.clear();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(lua.RunChunk(code, "slow.lua"), LuaRunResult::Stopped) << code;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200 + 3000)) << code;  // late only by a busy machine
    // Here the time message is the one accepted outcome, unlike the test with long strings, where
    // garbage may reach the memory limit first.
    EXPECT_EQ(out.lines, std::vector<std::string>{"slow.lua  运行超时(>200ms)，已停止"}) << code;
  }
  // Sorting and joining a small table in the same state shows that a stop inside a table function
  // leaves the library usable.
  EXPECT_EQ(lua.RunChunk("t = {3, 1, 2} table.sort(t) s = table.concat(t)"), LuaRunResult::Ok);
}

TEST_F(DesktopLuaLibrariesTest, RepIsBoundedByTheMemoryLimit) {
  DesktopLuaLimits limits;
  // 8 MiB, or 8388608 bytes. The first rep below needs 5e6 * 2 bytes plus 4999999 separators,
  // 14999999 in all, and so cannot fit.
  limits.memoryLimitBytes = 8u << 20;
  lua.SetLimits(limits);
  out.lines.clear();
  EXPECT_EQ(lua.RunChunk("s = ('ab'):rep(5e6, ',')", "big.lua"), LuaRunResult::Stopped);
  EXPECT_EQ(out.lines, std::vector<std::string>{"big.lua  内存超限(>8M)，已停止"});
  // After the memory stop the test goes on in a newly created state, without what the stopped
  // chunk left behind.
  ASSERT_TRUE(lua.Create());
  EXPECT_EQ(lua.RunChunk("n = #('ab'):rep(1e6, ',')"), LuaRunResult::Ok);
  lua_getglobal(lua.State(), "n");
  // 1e6 * 2 bytes plus 999999 separators: no separator follows the last copy.
  EXPECT_EQ(lua_tointeger(lua.State(), -1), 2999999);
  lua_pop(lua.State(), 1);
  // The standard library copies the empty string 1e15 times.
  EXPECT_EQ(lua.RunChunk("e = ('x'):rep(0) .. (''):rep(1e15) .. (''):rep(1e15, '')"), LuaRunResult::Ok);
  lua_getglobal(lua.State(), "e");
  // Repeating an empty string gives an empty string whatever the count. A missing global would
  // give a null pointer, which this comparison also rejects.
  EXPECT_STREQ(lua_tostring(lua.State(), -1), "");
  lua_pop(lua.State(), 1);
}

}  // namespace
}  // namespace korvato
