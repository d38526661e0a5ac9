/*
 * Maps the programmer section of an IniFile to a ProgrammerSettings and back. Both directions must
 * use the same key names, or a value is lost on the next start. Only the document in memory
 * changes here; the caller loads it before reading and saves it after writing.
 */
#include "base/programmer_settings.h"

namespace korvato {
namespace {

// Rows count from 0 in the arrays but from 1 in the file: row 0 of "DataAddress" is
// "DataAddress1".
std::string Numbered(const char* key, int row) { return key + std::to_string(row + 1); }

}  // namespace

ProgrammerSettings ReadProgrammerSettings(const IniFile& ini) {
  const std::string section = kProgrammerSection;
  // A missing or malformed number becomes 0, and the next write stores that 0.
  auto number = [&](const std::string& key) { return ini.Integer(section, key).value_or(0); };
  auto text = [&](const std::string& key) { return ini.Text(section, key); };
  ProgrammerSettings s;
  s.manufacturer = number("Manufacturer");
  s.serial = number("Serial");
  s.device = number("Device");
  for (int i = 0; i < kDataRows; ++i) {
    s.inputDataFile[i] = text(Numbered("InputDataFile", i));
    s.outputDataFile[i] = text(Numbered("OutputDataFile", i));
    s.dataAddress[i] = number(Numbered("DataAddress", i));
  }
  s.outputFolder = text("OutputFolder");
  s.outputFileName = text("OutputFileName");
  return s;
}

void WriteProgrammerSettings(IniFile& ini, const ProgrammerSettings& s) {
  const std::string section = kProgrammerSection;
  auto text = [&](const std::string& key, const std::string& value) { ini.SetText(section, key, value); };
  auto number = [&](const std::string& key, int64_t value) { ini.SetInteger(section, key, value); };
  number("Manufacturer", s.manufacturer);
  number("Serial", s.serial);
  number("Device", s.device);
  // One loop for each name, so that keys new to the file stand grouped by name, not by row.
  for (int i = 0; i < kDataRows; ++i) text(Numbered("InputDataFile", i), s.inputDataFile[i]);
  for (int i = 0; i < kDataRows; ++i) text(Numbered("OutputDataFile", i), s.outputDataFile[i]);
  for (int i = 0; i < kDataRows; ++i) number(Numbered("DataAddress", i), s.dataAddress[i]);
  text("OutputFolder", s.outputFolder);
  text("OutputFileName", s.outputFileName);
}

}  // namespace korvato
