#include "lua/console_output.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/cp936.h"

namespace korvato {
namespace {

constexpr uint8_t CR = '\r';
constexpr uint8_t LF = '\n';

// Adds `text` (code page 936, up to its first NUL) to the box: joined to the
// last line or as a new line. Line breaks inside the text (CR LF, CR or LF)
// start further lines, as the box would show them.
void PutText(LuaOutputBox& box, const uint8_t* p, std::size_t n, bool join) {
  if (const void* nul = std::memchr(p, 0, n)) n = std::size_t(static_cast<const uint8_t*>(nul) - p);
  std::size_t i = 0;
  bool first = true;
  for (;;) {
    std::size_t end = i;
    while (end < n && p[end] != CR && p[end] != LF) ++end;
    std::string piece = Cp936ToUtf8(std::string_view(reinterpret_cast<const char*>(p + i), end - i));
    if (first && join && !box.lines.empty())
      box.lines.back() += piece;
    else
      box.lines.push_back(std::move(piece));
    first = false;
    if (end >= n) break;
    i = end + ((p[end] == CR && end + 1 < n && p[end + 1] == LF) ? 2 : 1);
  }
}

}  // namespace

std::size_t LuaReceiveBuffer::Append(const uint8_t* data, std::size_t size) {
  const std::size_t room = bytes.size() - std::min(fill, bytes.size());
  const std::size_t kept = std::min(room, size);
  std::copy_n(data, kept, bytes.begin() + fill);
  fill += kept;
  return kept;
}

std::size_t AppendReceived(LuaOutputBox& box, LuaReceiveBuffer& buffer) {
  std::size_t n = std::min(buffer.fill, buffer.bytes.size());
  const std::size_t before = box.lines.size();
  if (n == 0) return before;
  const uint8_t* p = buffer.bytes.data();
  std::size_t changedFrom = before;

  const uint8_t c = p[n - 1];
  if (c == LF) {
    --n;
    if (n > 0 && p[n - 1] == CR) --n;
  } else if (c == CR) {
    // A lone CR ends the line as LF does; it is not part of the text.
    --n;
  }

  switch (box.lineState) {
    case kInsideLine:
      if (p[0] == CR && n > 0) {
        // The buffer starts by ending the pending line: CR LF, or a lone CR.
        const std::size_t skip = (n >= 2 && p[1] == LF) ? 2 : 1;
        if (n > skip) PutText(box, p + skip, n - skip, false);
      } else if (p[0] != CR) {
        changedFrom = before > 0 ? before - 1 : 0;
        PutText(box, p, n, true);
      }
      break;
    case kAfterCarriageReturn:
      if (p[0] == LF) {
        // The second half of a CR LF split between datagrams.
        if (n > 1) PutText(box, p + 1, n - 1, false);
      } else {
        PutText(box, p, n, false);
      }
      break;
    default:
      PutText(box, p, n, false);
      break;
  }

  box.lineState = c == LF ? kAfterLineFeed : c == CR ? kAfterCarriageReturn : kInsideLine;
  buffer.fill = 0;
  return std::min(changedFrom, box.lines.size());
}

std::size_t ReceiveDatagram(LuaOutputBox& box, LuaReceiveBuffer& buffer, const uint8_t* data, std::size_t size) {
  buffer.Append(data, size);
  return AppendReceived(box, buffer);
}

std::size_t AddLine(LuaOutputBox& box, std::string utf8) {
  if (box.lineState == kInsideLine && !box.lines.empty()) {
    box.lines.insert(box.lines.end() - 1, std::move(utf8));
    return box.lines.size() - 2;
  }
  box.lines.push_back(std::move(utf8));
  return box.lines.size() - 1;
}

void ClearConsole(LuaOutputBox& box, LuaReceiveBuffer& buffer) {
  box.lines.clear();
  buffer.fill = 0;
}

}  // namespace korvato
