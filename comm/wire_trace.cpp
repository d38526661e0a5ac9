/*
 * Formats one wire event as a line of text: time, direction, peer, remarks, then the bytes in hex.
 */
#include "wire_trace.h"

#include <cstdio>

namespace korvato {
namespace {

// Takes the address with its first octet in the high byte: 0x7F000001 gives 127.0.0.1.
std::string Dotted(quint32 a) {
  return std::to_string(a >> 24) + "." + std::to_string(a >> 16 & 255) + "." + std::to_string(a >> 8 & 255) + "." +
         std::to_string(a & 255);
}

}  // namespace

std::string WireHex(const uint8_t* p, size_t n) {
  std::string s;
  // Room for a space, two digits and the terminator.
  char b[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, i ? " %02X" : "%02X", p[i]);
    s += b;
  }
  return s;
}

std::string WireTraceLine(double seconds, const TFormTcp::WireEvent& e) {
  char head[32];
  std::snprintf(head, sizeof head, "[%10.6f] %s ", seconds, e.sent ? "TX" : "RX");
  std::string line = head;
  line += e.serial ? std::string("serial") : Dotted(e.ipv4) + ":" + std::to_string(e.port);
  // Remarks stand between peer and bytes, and only when they apply.
  if (e.broadcast) line += " (search)";
  if (!e.accepted) line += std::string(" (dropped: ") + (e.dropped ? e.dropped : "not the awaited answer") + ")";
  return line + " " + WireHex(e.data, e.size);
}

}  // namespace korvato
