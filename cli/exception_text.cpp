#include "exception_text.h"

#include <cstdio>
#include <iterator>

namespace korvato::cli {

std::string ExceptionText(uint8_t code) {
  static constexpr const char* kTexts[] = {"", "illegal function", "illegal data address", "illegal data value",
                                           "device failure"};
  char buf[64];
  std::snprintf(buf, sizeof buf, "exception %u", unsigned(code));
  std::string s = buf;
  if (code > 0 && code < std::size(kTexts)) s += std::string(" (") + kTexts[code] + ")";
  return s;
}

}  // namespace korvato::cli
