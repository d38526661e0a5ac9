#pragma once
// A user's text of a module without widgets (the desktop Lua state, the
// programmer core): looked up in the windows' catalogue under `context` (the
// Chinese source as it is when no catalogue is installed), its arguments put
// in for %1, %2, … in turn. UTF-8 in and out, no Qt type in the interface.
// lupdate reads every UiText("context", "source") as a translation.
#include <cstdint>
#include <string>

namespace korvato {

class UiText {
 public:
  UiText(const char* context, const char* source);
  UiText& Arg(const std::string& utf8);
  UiText& Arg(int64_t n);
  UiText& Arg(int n) { return Arg(int64_t(n)); }
  UiText& Arg(unsigned n) { return Arg(int64_t(n)); }
  const std::string& Str() const { return text_; }
  operator std::string() const { return text_; }

 private:
  std::string text_;
};

}  // namespace korvato
