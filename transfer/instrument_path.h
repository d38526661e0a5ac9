#pragma once
// Where a PC file of the application directory lives on the instrument.
#include <map>
#include <optional>
#include <string>

#include "link/events.h"
#include "payloads.h"
#include "platform.h"

namespace korvato {

inline constexpr const char* kInstrumentRoot = "0:/KORVATO";
// The file header keeps the path length in one byte.
inline constexpr size_t kMaxInstrumentPath = 255;

// The PC path of an entry: its folder alone, or folder + "/" + name.
std::string PcPath(const FileEntry& entry);

// "0:/KORVATO" followed by the part of `pcPath` after `appDir`, with every
// "\" turned into "/" (and no empty folder names). Nothing when the path is not inside the application
// directory or climbs out of it with "..": the instrument must not be made
// to write outside its KORVATO folder.
std::optional<std::string> InstrumentPath(const std::string& pcPath, const std::string& appDir);

// The names the entries of one file list take on the instrument. A name
// must arrive as itself: one code page 936 has no code for, a backslash
// inside a name (where it separates nothing), and a second PC path for an
// instrument path already taken are refused, not merged into another.
class InstrumentNames {
 public:
  InstrumentNames(std::string appDir, TextCodec& codec) : appDir_(std::move(appDir)), codec_(codec) {}

  struct Name {
    std::string path;   // the instrument path, UTF-8 (empty when outside)
    std::string cp936;  // as it is sent; empty when refused
    std::optional<JobStep> refused;
    std::string subject;  // of the refusal: the PC or the instrument path
  };
  Name Take(const std::string& pcPath);

 private:
  std::string appDir_;
  TextCodec& codec_;
  std::map<std::string, std::string> taken_;  // code page 936 path → PC path
};

}  // namespace korvato
