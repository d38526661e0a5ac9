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
  // The computer refused memory the state asked for.
  static std::string OutOfHostMemory(const std::string& chunk);
  static std::string TooManyMessageBoxes(const std::string& chunk, int boxes);
  // A chunk printed more than it may; the rest of its output is dropped.
  static std::string OutputCut(const std::string& chunk);
  // The first line of a message box a device file shows.
  static std::string MessageFrom(const std::string& file);
};

}  // namespace korvato
