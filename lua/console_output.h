#pragma once
// The Lua console's output side: datagrams printed by the instrument's Lua
// arrive in a 4096-byte receive buffer and the appender turns them into
// lines of the output box. The box is modelled as a list of lines so the
// console page only mirrors it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvato {

inline constexpr std::size_t kLuaReceiveBufferSize = 4096;

struct LuaReceiveBuffer {
  std::array<uint8_t, kLuaReceiveBufferSize> bytes{};
  std::size_t fill = 0;

  // Appends while the buffer holds fewer than its size; the rest is dropped.
  // Returns the number of bytes kept.
  std::size_t Append(const uint8_t* data, std::size_t size);
};

enum LuaLineState : int {
  kAfterLineFeed = 0,  // also at start
  kAfterCarriageReturn = 1,
  kInsideLine = 2,  // the box's last line is still open
};

struct LuaOutputBox {
  std::vector<std::string> lines;  // UTF-8
  int lineState = kAfterLineFeed;
};

// Runs the appender over the buffer (code page 936 bytes) and empties it.
// Returns the index of the first line that was added or changed
// (lines.size() when nothing changed), so a view can redraw from there.
std::size_t AppendReceived(LuaOutputBox& box, LuaReceiveBuffer& buffer);

// One datagram on the print port: buffer, then the appender once.
std::size_t ReceiveDatagram(LuaOutputBox& box, LuaReceiveBuffer& buffer, const uint8_t* data, std::size_t size);

// A line of the console's own (a job's result, the listener's state): a
// line of its own that never takes printed text. While a printed line is
// still open it goes just before that line, so the print's rest still joins
// its beginning. Returns the first line that changed, as above.
std::size_t AddLine(LuaOutputBox& box, std::string utf8);

// "清屏": empties the box and the buffer; the line state survives.
void ClearConsole(LuaOutputBox& box, LuaReceiveBuffer& buffer);

}  // namespace korvato
