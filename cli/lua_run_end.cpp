#include "lua_run_end.h"

#include <cstdio>
#include <random>

namespace korvato::cli {
namespace {

// `text` as a Lua long string: a level whose closing bracket first appears
// at the very end, and a line feed after the opening one, which Lua drops,
// so a line feed that starts the text is kept.
std::string LongString(const std::string& text) {
  for (std::string level;; level += '=') {
    const std::string close = "]" + level + "]";
    if ((text + close).find(close) == text.size()) return "[" + level + "[\n" + text + close;
  }
}

}  // namespace

RunEndMarker::RunEndMarker(std::string nonce) : marker_("\x1b[korvato-cli end " + std::move(nonce) + "]") {}

std::optional<std::string> RunEndMarker::Wrap(const std::string& code, const std::string& chunkName,
                                              size_t limit) const {
  // error(nil) fails with no message: it is still an error.
  std::string lua = "local f, e = load(" + LongString(code) + ", " + LongString("=" + chunkName) +
                    ") if f then local ok ok, e = pcall(f) if ok then e = nil elseif e == nil then e = 'error' end "
                    "end if e ~= nil then print(tostring(e)) end print(" +
                    LongString(marker_) + " .. (e == nil and ' ok' or ' error'))";
  if (lua.size() > limit) return std::nullopt;
  return lua;
}

std::optional<RunEnd> RunEndMarker::Match(const std::string& line) const {
  if (line == marker_ + " ok") return RunEnd{false};
  if (line == marker_ + " error") return RunEnd{true};
  return std::nullopt;
}

std::string RunNonce() {
  std::random_device rd;
  char buf[24];
  std::snprintf(buf, sizeof buf, "%08x%08x", rd(), rd());
  return buf;
}

}  // namespace korvato::cli
