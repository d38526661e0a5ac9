#pragma once
// Text placed into generated Lua source goes in as a string literal, so that
// no quote, backslash or line break in it can change the program around it.
#include <string>
#include <string_view>

namespace korvato {

// `bytes` in, a double-quoted Lua string literal out that reads back as
// exactly those bytes. Bytes from 0x80 up stay as they are (code page 936
// text stays readable); a trail byte 0x5C is escaped like any backslash,
// which Lua, reading bytes, turns back into the same byte.
std::string LuaQuote(std::string_view bytes);

}  // namespace korvato
