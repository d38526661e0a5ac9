// The Lua console's output side over arbitrary datagrams: the receive buffer
// and the appender that turns them into lines of the output box.
//
// Input: records of op(1) length(2) bytes(length); op 0xFF empties the
// console ("清屏"), anything else is one datagram on the print port.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "lua/console_output.h"

namespace {

using namespace korvato;

FUZZ_UNTRACED bool Ascii(std::span<const uint8_t> s) {
  for (uint8_t c : s)
    if (c >= 0x80) return false;
  return true;
}

// The printable text of a datagram as the box should keep it: the part the
// buffer holds, up to its first NUL, without line ends.
FUZZ_UNTRACED std::string TextOf(std::span<const uint8_t> d) {
  std::string out;
  for (size_t i = 0; i < d.size() && i < kLuaReceiveBufferSize && d[i] != 0; ++i)
    if (d[i] != '\r' && d[i] != '\n') out += char(d[i]);
  return out;
}

FUZZ_UNTRACED std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l;
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  LuaOutputBox box;
  LuaReceiveBuffer buffer;
  // For plain ASCII text: no byte the box was sent may be lost.
  std::string expected;
  bool ascii = true;
  while (!in.empty()) {
    const uint8_t op = in.U8();
    const auto bytes = in.Bytes(in.U16());
    if (op == 0xFF) {
      ClearConsole(box, buffer);
      expected.clear();
      continue;
    }
    const size_t before = box.lines.size();
    const std::string last = before ? box.lines.back() : std::string();
    const size_t changed = ReceiveDatagram(box, buffer, bytes.data(), bytes.size());
    FUZZ_CHECK(buffer.fill == 0);
    FUZZ_CHECK(box.lineState >= kAfterLineFeed && box.lineState <= kInsideLine);
    // No line is taken away, and only the last one may change.
    FUZZ_CHECK(changed <= box.lines.size() && box.lines.size() >= before);
    FUZZ_CHECK(changed + 1 >= before);
    if (changed >= before && before) FUZZ_CHECK(box.lines[before - 1] == last);
    for (size_t i = changed; i < box.lines.size(); ++i) FUZZ_CHECK(fuzz::ValidUtf8(box.lines[i]));
    ascii = ascii && Ascii(bytes);
    expected += TextOf(bytes);
  }
  if (ascii) FUZZ_CHECK(Joined(box.lines) == expected);
  return 0;
}
