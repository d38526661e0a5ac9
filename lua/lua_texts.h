#pragma once
// The desktop Lua state's words for the user, each with its arguments, in
// one place; the windows' catalogue translates them (base/ui_text.h).
#include <cstddef>
#include <string>

namespace korvato {

struct LuaTexts {
  static std::string FileOpenFailed(const std::string& file);
  // A device file past its size limit (2 MB).
  static std::string DeviceFileTooLarge(const std::string& file);
  static std::string OutsideProgrammer(const std::string& file);
  // A chunk ended at its time or memory limit; `chunk` names it as Lua does.
  static std::string TimedOut(const std::string& chunk, unsigned ms);
  static std::string OutOfMemory(const std::string& chunk, std::size_t megabytes);
};

}  // namespace korvato
