/*
 * Feeds byte datagrams to the Lua console's receive path and checks the lines that result.
 * ReceiveDatagram passes the bytes through a LuaReceiveBuffer into a LuaOutputBox, whose lineState
 * carries over what the last datagram left open. Because of that state, a line or a CR LF pair may
 * be split between datagrams, so the order of calls matters in each test. AddLine and ClearConsole
 * work on the same box and must leave that state as it was.
 */
#include "lua/console_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cp936.h"

namespace korvato {
namespace {

using Lines = std::vector<std::string>;

// One box and one buffer serve the whole sequence, so a line left open by one datagram is still
// open for the next.
Lines feed(const std::vector<std::string>& datagrams, LuaOutputBox box = {}) {
  LuaReceiveBuffer buffer;
  for (const std::string& d : datagrams)
    ReceiveDatagram(box, buffer, reinterpret_cast<const uint8_t*>(d.data()), d.size());
  return box.lines;
}

TEST(LuaConsoleAppender, DatagramSequences) {
  const struct {
    const char* name;
    std::vector<std::string> datagrams;
    Lines lines;
  } cases[] = {
      {"three datagrams", {"abc", "def\r\n", "ghi\r\n"}, {"abcdef", "ghi"}},
      {"CR LF alone ends the pending line", {"abc", "\r\n"}, {"abc"}},
      {"CR LF then xyz while pending", {"abc", "\r\nxyz"}, {"abc", "xyz"}},
      {"CR LF xyz CR LF while pending", {"abc", "\r\nxyz\r\n", "next"}, {"abc", "xyz", "next"}},
      {"empty print line", {"a\r\n", "\r\n", "b\r\n"}, {"a", "", "b"}},
      {"LF alone ends a line too", {"abc", "\n", "d\n"}, {"abc", "d"}},
      {"CR LF split between datagrams", {"abc\r", "\n", "def\r\n"}, {"abc", "def"}},
      {"CR LF split, text after the LF", {"abc\r", "\ndef"}, {"abc", "def"}},
      // A lone CR ends the line as LF does: nothing printed is lost.
      {"text after a lone CR", {"abc\r", "def"}, {"abc", "def"}},
      {"lone CR, then text with CR LF", {"abc\r", "def\r\n", "g"}, {"abc", "def", "g"}},
      {"pending line ended by a lone CR", {"abc", "\rxyz"}, {"abc", "xyz"}},
      {"pending line, lone CR alone", {"abc", "\r", "xyz"}, {"abc", "xyz"}},
      {"two lone CRs give an empty line", {"a\r", "\r", "b"}, {"a", "", "b"}},
      {"line breaks inside one datagram", {"a\r\nb\rc\nd"}, {"a", "b", "c", "d"}},
      {"text stops at NUL", {std::string("ab\0cd\r\n", 7), "e"}, {"ab", "e"}},
  };
  for (const auto& c : cases) EXPECT_EQ(feed(c.datagrams), c.lines) << c.name;
}

TEST(LuaConsoleAppender, ReportsTheFirstChangedLineAndTheLineState) {
  // The box starts with a finished line at index 0, so the first printed text must open index 1
  // instead of joining "old".
  LuaOutputBox box{{"old"}, kAfterLineFeed};
  LuaReceiveBuffer buffer;
  auto put = [&](const std::string& d) {
    return ReceiveDatagram(box, buffer, reinterpret_cast<const uint8_t*>(d.data()), d.size());
  };
  EXPECT_EQ(put("abc"), 1u);
  EXPECT_EQ(box.lineState, kInsideLine);
  EXPECT_EQ(put("def\r"), 1u);  // joined to line 1
  EXPECT_EQ(box.lineState, kAfterCarriageReturn);
  // This LF is the second half of the CR LF begun above. The result 2 equals lines.size(), one
  // past the last line, which is how "no line changed" is reported.
  EXPECT_EQ(put("\n"), 2u);  // nothing changed
  EXPECT_EQ(box.lineState, kAfterLineFeed);
  EXPECT_EQ(box.lines, (Lines{"old", "abcdef"}));
  EXPECT_EQ(buffer.fill, 0u);
}

TEST(LuaConsoleAppender, ConvertsCodePage936) {
  EXPECT_EQ(feed({Utf8ToCp936("温度 25℃\r\n")}), Lines{"温度 25℃"});
  // A character cut by the end of a datagram shows as U+FFFD, not as nothing.
  const std::string cut = Utf8ToCp936("温度").substr(0, 3);
  // Each of these characters takes two bytes in code page 936, so three bytes hold the first one
  // whole and only the lead byte of the second.
  EXPECT_EQ(feed({cut, "\r\n"}), Lines{"温\uFFFD"});
  EXPECT_EQ(Cp936ToUtf8(cut.substr(0, 1)), "\uFFFD");
}

// A line of the console's own never takes printed text, and an open printed
// line stays whole below it.
TEST(LuaConsoleAppender, OwnLinesKeepPrintedLinesWhole) {
  LuaOutputBox box;
  LuaReceiveBuffer buffer;
  auto put = [&](const std::string& d) {
    return ReceiveDatagram(box, buffer, reinterpret_cast<const uint8_t*>(d.data()), d.size());
  };
  EXPECT_EQ(AddLine(box, "first"), 0u);
  put("abc");
  // The new line takes index 1 and pushes the open "abc" to index 2, which is why the next put
  // reports 2.
  EXPECT_EQ(AddLine(box, "下载成功"), 1u);  // before the open line
  EXPECT_EQ(put("def\r\n"), 2u);
  EXPECT_EQ(AddLine(box, "done"), 3u);
  put("x\r");
  EXPECT_EQ(AddLine(box, "after CR"), 5u);
  EXPECT_EQ(box.lines, (Lines{"first", "下载成功", "abcdef", "done", "x", "after CR"}));
  // The state still describes the printed text, not the added line, so an LF arriving now would
  // complete the CR of "x\r".
  EXPECT_EQ(box.lineState, kAfterCarriageReturn);
}

TEST(LuaConsoleAppender, ClearKeepsTheLineState) {
  LuaOutputBox box;
  LuaReceiveBuffer buffer;
  const std::string a = "abc";
  ReceiveDatagram(box, buffer, reinterpret_cast<const uint8_t*>(a.data()), a.size());
  // ReceiveDatagram leaves the buffer empty, so a fill is set by hand to show that ClearConsole
  // resets it.
  buffer.fill = 3;
  ClearConsole(box, buffer);
  EXPECT_TRUE(box.lines.empty());
  EXPECT_EQ(buffer.fill, 0u);
  EXPECT_EQ(box.lineState, kInsideLine);
  // The next text joins a line that is gone: it becomes the first line.
  const std::string d = "def\r\n";
  ReceiveDatagram(box, buffer, reinterpret_cast<const uint8_t*>(d.data()), d.size());
  EXPECT_EQ(box.lines, Lines{"def"});
}

TEST(LuaConsoleReceiveBuffer, DropsTheRestOfALongDatagram) {
  LuaReceiveBuffer buffer;
  std::string big(5000, 'x');
  // Marks the last byte that fits: index 4095 of a 4096 byte buffer. Finding it at the end of the
  // line shows that the start of the datagram is kept and the 904 bytes after it are dropped.
  big[4095] = 'y';
  EXPECT_EQ(buffer.Append(reinterpret_cast<const uint8_t*>(big.data()), big.size()), 4096u);
  EXPECT_EQ(buffer.fill, 4096u);
  // A full buffer takes nothing more until AppendReceived has moved its content to the box.
  EXPECT_EQ(buffer.Append(reinterpret_cast<const uint8_t*>(big.data()), 1), 0u);

  LuaOutputBox box;
  AppendReceived(box, buffer);
  ASSERT_EQ(box.lines.size(), 1u);
  EXPECT_EQ(box.lines[0].size(), 4096u);
  EXPECT_EQ(box.lines[0].back(), 'y');
}

}  // namespace
}  // namespace korvato
