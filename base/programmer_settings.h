#pragma once
// The [Programmer] section of app.ini: read when the programmer window is
// created, written when it closes. The file is read and written with the
// main window's settings (app_settings.h), so both go one way.
#include <array>
#include <cstdint>
#include <string>

#include "base/ini_file.h"

namespace korvato {

inline constexpr int kDataRows = 10;
inline constexpr char kProgrammerSection[] = "Programmer";

struct ProgrammerSettings {
  int64_t manufacturer = 0;  // selected index of the three lists
  int64_t serial = 0;
  int64_t device = 0;
  std::array<std::string, kDataRows> inputDataFile;   // full paths (UTF-8)
  std::array<std::string, kDataRows> outputDataFile;  // names in the output folder
  std::array<int64_t, kDataRows> dataAddress{};
  std::string outputFolder;    // relative to the application directory
  std::string outputFileName;  // without extension
};

ProgrammerSettings ReadProgrammerSettings(const IniFile& ini);
void WriteProgrammerSettings(IniFile& ini, const ProgrammerSettings& settings);

}  // namespace korvato
