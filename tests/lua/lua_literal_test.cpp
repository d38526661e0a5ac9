#include "lua/lua_literal.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include "base/cp936.h"

namespace korvato {
namespace {

// Reads `literal` back through Lua's own lexer.
std::string readBack(const std::string& literal) {
  lua_State* L = luaL_newstate();
  const std::string code = "return " + literal;
  std::string value = "<load failed>";
  if (luaL_loadstring(L, code.c_str()) == LUA_OK && lua_pcall(L, 0, 1, 0) == LUA_OK) {
    size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    value.assign(s, n);
  }
  lua_close(L);
  return value;
}

TEST(LuaQuote, EveryByteReadsBackUnchanged) {
  std::string all;
  for (int i = 1; i < 256; ++i) all += char(i);
  all += "\"]] --";
  all +=
      "\x01"
      "9";  // a control byte followed by a digit
  const std::string quoted = LuaQuote(all);
  EXPECT_EQ(quoted.find('\n'), std::string::npos);
  EXPECT_EQ(readBack(quoted), all);
}

TEST(LuaQuote, Gbk0x5cTrailByteSurvives) {
  // 0x815C is a GBK character whose trail byte is a backslash.
  const std::string text = Utf8ToCp936("乗") + "\x81\x5c" + "\"";
  EXPECT_EQ(readBack(LuaQuote(text)), text);
  EXPECT_EQ(LuaQuote("abc"), "\"abc\"");
}

}  // namespace
}  // namespace korvato
