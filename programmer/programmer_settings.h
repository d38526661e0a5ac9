#pragma once
// The [Programmer] section of app.ini: read when the programmer window is
// created, written when it closes. The main window owns the file; these
// functions work on its SimpleIni document so both go through one library.
#include <array>
#include <cstdint>
#include <string>

#include <SimpleIni.h>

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

ProgrammerSettings readProgrammerSettings(const CSimpleIniA& ini);
void writeProgrammerSettings(CSimpleIniA& ini, const ProgrammerSettings& settings);

// File helpers for callers without a document of their own. Saving keeps the
// other sections and replaces the file atomically.
bool loadIniFile(const std::string& path, CSimpleIniA& ini);
bool saveIniFile(const std::string& path, const CSimpleIniA& ini);

}  // namespace korvato
