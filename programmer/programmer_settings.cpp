/*
 * Moves the programmer window's settings between a SimpleIni document and a ProgrammerSettings
 * value, and the document between memory and disk. Reading gives a missing key its default, 0 or
 * an empty text, so a new ini file needs no preparation. Writing sets the same keys that reading
 * asks for; a key renamed in one function must be renamed in the other.
 */
#include "programmer/programmer_settings.h"

#include <QString>

#include "base/atomic_file.h"
#include "base/cp936.h"

namespace korvato {
namespace {

// Files written by the Windows version hold code page 936; ours UTF-8.
std::string textValue(const CSimpleIniA& ini, const std::string& key) {
  const char* raw = ini.GetValue(kProgrammerSection, key.c_str(), "");
  const QByteArray bytes(raw);
  const QString utf8 = QString::fromUtf8(bytes);
  // Bytes that are not UTF-8 decode to replacement characters and do not encode back to
  // themselves: D6 D0 fails here and is converted from code page 936, while plain ASCII passes
  // unchanged.
  if (utf8.toUtf8() == bytes) return bytes.toStdString();
  return Cp936ToUtf8(raw);
}

// Rows count from 0 in the arrays and from 1 in the keys: row 0 is InputDataFile1, row 9
// InputDataFile10.
std::string numbered(const char* key, int row) { return key + std::to_string(row + 1); }

}  // namespace

ProgrammerSettings readProgrammerSettings(const CSimpleIniA& ini) {
  ProgrammerSettings s;
  s.manufacturer = ini.GetLongValue(kProgrammerSection, "Manufacturer", 0);
  s.serial = ini.GetLongValue(kProgrammerSection, "Serial", 0);
  s.device = ini.GetLongValue(kProgrammerSection, "Device", 0);
  for (int i = 0; i < kDataRows; ++i) {
    s.inputDataFile[i] = textValue(ini, numbered("InputDataFile", i));
    s.outputDataFile[i] = textValue(ini, numbered("OutputDataFile", i));
    s.dataAddress[i] = ini.GetLongValue(kProgrammerSection, numbered("DataAddress", i).c_str(), 0);
  }
  s.outputFolder = textValue(ini, "OutputFolder");
  s.outputFileName = textValue(ini, "OutputFileName");
  return s;
}

void writeProgrammerSettings(CSimpleIniA& ini, const ProgrammerSettings& s) {
  auto text = [&](const std::string& key, const std::string& value) {
    ini.SetValue(kProgrammerSection, key.c_str(), value.c_str());
  };
  auto number = [&](const std::string& key, int64_t value) {
    ini.SetValue(kProgrammerSection, key.c_str(), std::to_string(value).c_str());
  };
  number("Manufacturer", s.manufacturer);
  number("Serial", s.serial);
  number("Device", s.device);
  for (int i = 0; i < kDataRows; ++i) text(numbered("InputDataFile", i), s.inputDataFile[i]);
  for (int i = 0; i < kDataRows; ++i) text(numbered("OutputDataFile", i), s.outputDataFile[i]);
  for (int i = 0; i < kDataRows; ++i) number(numbered("DataAddress", i), s.dataAddress[i]);
  text("OutputFolder", s.outputFolder);
  text("OutputFileName", s.outputFileName);
}

// SimpleIni reports errors as negative codes; its success codes are 0 or above.
bool loadIniFile(const std::string& path, CSimpleIniA& ini) { return ini.LoadFile(path.c_str()) >= 0; }

bool saveIniFile(const std::string& path, const CSimpleIniA& ini) {
  std::string bytes;
  // The text is built in memory first, so a failed Save returns before the file is touched.
  if (ini.Save(bytes) < 0) return false;
  return WriteFileAtomic(QString::fromStdString(path), bytes);
}

}  // namespace korvato
