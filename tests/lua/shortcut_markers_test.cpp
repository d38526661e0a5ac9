/*
 * Checks how numbered shortcut rows are taken out of a Lua script. ReadLuaFile loads the raw bytes
 * under a size limit and ParseShortcutMarkers turns these code page 936 bytes into rows with a
 * UTF-8 note and command. The parser meets both a fixture file and a text built in place; the
 * reader's refusals are tested apart from it.
 */
#include "lua/shortcut_markers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "base/cp936.h"
#include "lua/lua_file.h"

namespace korvato {
namespace {

TEST(LuaShortcutMarkers, FillsMarkedRowsOfAGbkFileAndEmptiesTheRest) {
  const LuaFile file = ReadLuaFile(KORVATO_LUA_FIXTURES "/shortcuts_gbk.lua", kLuaDownloadLimit);
  ASSERT_EQ(file.status, LuaFileStatus::Ok);
  const auto rows = ParseShortcutMarkers(file.bytes);
  for (int n = 1; n <= kLuaShortcutRows; ++n) {
    const LuaShortcut& row = rows[std::size_t(n - 1)];
    if (n == 3) {
      EXPECT_EQ(row.note, "测试SWD接口");
      EXPECT_EQ(row.command, "test_swd()");
    } else if (n == 11) {  // a marker without a comma: all of it is the note
      EXPECT_EQ(row.note, "只有注释");
      EXPECT_EQ(row.command, "");
    } else {
      EXPECT_EQ(row.note, "") << n;
      EXPECT_EQ(row.command, "") << n;
    }
  }
}

TEST(LuaShortcutMarkers, CommandEndsAtLineEndAndAllTakesAtMost128Bytes) {
  const std::string longCommand(200, 'a');
  // Line ends \n, a lone \r and \r\n all close a command, and just the first comma splits: "n,c,
  // more" gives note "n" and command "c, more".
  const std::string text = "--F01=run,start_prog()\n--F02=n,c, more\r--F16=" + Utf8ToCp936("长") + "," + longCommand +
                           "\r\n" +
                           // 127 bytes, then a double-byte character that would
                           // cross the limit: it is left out whole
                           "--F05=" + std::string(127, 'b') + Utf8ToCp936("中") + ",x\n";
  const auto rows = ParseShortcutMarkers(text);
  EXPECT_EQ(rows[0].note, "run");
  EXPECT_EQ(rows[0].command, "start_prog()");
  EXPECT_EQ(rows[1].note, "n");
  EXPECT_EQ(rows[1].command, "c, more");
  EXPECT_EQ(rows[15].note, "长");
  // Note, comma and command share the 128 bytes: 长 takes 2 in code page 936 and the comma 1,
  // leaving 125 of the 200.
  EXPECT_EQ(rows[15].command, std::string(128 - 3, 'a'));
  EXPECT_EQ(rows[4].note, std::string(127, 'b'));
  EXPECT_EQ(rows[4].command, "");
}

TEST(LuaFileRead, RefusesFilesOverTheLimit) {
  const std::string path = testing::TempDir() + "/korvato_lua_big_" + std::to_string(::getpid()) + ".lua";
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::string big(70000, '-');
    std::fwrite(big.data(), 1, big.size(), f);
    std::fclose(f);
  }
  EXPECT_EQ(ReadLuaFile(path, kLuaDownloadLimit).status, LuaFileStatus::TooLarge);
  // The limit is inclusive: 70000 bytes pass a limit of 70000.
  const LuaFile ok = ReadLuaFile(path, 70000);
  EXPECT_EQ(ok.status, LuaFileStatus::Ok);
  EXPECT_EQ(ok.bytes.size(), 70000u);
  EXPECT_EQ(ReadLuaFile(path + ".missing", kLuaDownloadLimit).status, LuaFileStatus::OpenFailed);
  // A directory must count as a failed open, though POSIX lets one be opened read-only.
  EXPECT_EQ(ReadLuaFile(testing::TempDir(), kLuaDownloadLimit).status, LuaFileStatus::OpenFailed);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace korvato
