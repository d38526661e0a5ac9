/*
 * Builds the literal in one pass, escaping the quote, the backslash and control characters and
 * copying the rest.
 */
#include "lua/lua_literal.h"

#include <cstdio>

namespace korvato {

std::string LuaQuote(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 2);
  out += '"';
  for (const char ch : bytes) {
    // A signed char from 0x80 up would be negative and pass the c < 0x20 test below.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          // Backslash, three digits and the terminating zero.
          char buf[5];
          std::snprintf(buf, sizeof buf, "\\%03u", unsigned(c));  // three digits: no digit that follows can join it
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace korvato
