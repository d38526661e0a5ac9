// The readers of app.ini over arbitrary file bytes: the programmer window's
// [Programmer] section and, when the main window's settings code is part of
// the build, its [Main] and [Lua] sections. What a window reads it must be
// able to write and read back unchanged.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_support.h"
#include "base/programmer_settings.h"
#ifdef KORVATO_FUZZ_APP_SETTINGS
#include "base/app_settings.h"
#endif

namespace {

using namespace korvato;

bool Same(const ProgrammerSettings& a, const ProgrammerSettings& b) {
  return a.manufacturer == b.manufacturer && a.serial == b.serial && a.device == b.device &&
         a.inputDataFile == b.inputDataFile && a.outputDataFile == b.outputDataFile && a.dataAddress == b.dataAddress &&
         a.outputFolder == b.outputFolder && a.outputFileName == b.outputFileName;
}

void FuzzProgrammerSection(const char* data, size_t size) {
  IniFile ini;
  ini.LoadBytes(QByteArrayView(data, qsizetype(size)));
  const ProgrammerSettings read = ReadProgrammerSettings(ini);
  for (const auto* rows : {&read.inputDataFile, &read.outputDataFile})
    for (const std::string& s : *rows) FUZZ_CHECK(fuzz::ValidUtf8(s));
  FUZZ_CHECK(fuzz::ValidUtf8(read.outputFolder) && fuzz::ValidUtf8(read.outputFileName));

  WriteProgrammerSettings(ini, read);
  IniFile again;
  again.LoadBytes(ini.Bytes(IniFile::Encoding::kCp936));
  FUZZ_CHECK(Same(ReadProgrammerSettings(again), read));
}

#ifdef KORVATO_FUZZ_APP_SETTINGS
bool Same(const AppSettings& a, const AppSettings& b) {
  return a.main.CommInterface == b.main.CommInterface && a.main.IPAddr == b.main.IPAddr &&
         a.main.UDPPort == b.main.UDPPort && a.main.SerialPortNo == b.main.SerialPortNo &&
         a.serialPortName == b.serialPortName && a.broadcastAddr == b.broadcastAddr && a.helpUrl == b.helpUrl &&
         a.sourceUrl == b.sourceUrl && a.fileName1 == b.fileName1 && a.luaCmd == b.luaCmd && a.luaNote == b.luaNote &&
         a.luaUser1 == b.luaUser1 && a.luaUser2 == b.luaUser2 && a.wordwrap == b.wordwrap;
}

// The file the main window reads and writes, removed at exit.
struct IniFile {
  IniFile() {
    std::string templ = (fuzz::ScratchDir() / "korvato-fuzz-ini-XXXXXX").string();
    const int fd = ::mkstemp(templ.data());
    FUZZ_CHECK(fd >= 0);
    ::close(fd);
    path = templ;
  }
  ~IniFile() { std::filesystem::remove(path); }
  std::string path;
};

const std::string& IniPath() {
  static const IniFile file;
  return file.path;
}

void FuzzMainSections(const char* data, size_t size) {
  const QString path = QString::fromStdString(IniPath());
  {
    std::ofstream f(IniPath(), std::ios::binary | std::ios::trunc);
    f.write(data, std::streamsize(size));
  }
  const AppSettings read = LoadAppSettings(path);
  FUZZ_CHECK(read.main.loaded == 1);
  FUZZ_CHECK(read.main.CommInterface >= 0 && read.main.CommInterface <= 2);
  FUZZ_CHECK(SaveAppSettings(path, read));
  FUZZ_CHECK(Same(LoadAppSettings(path), read));
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  FuzzProgrammerSection(text, size);
#ifdef KORVATO_FUZZ_APP_SETTINGS
  FuzzMainSections(text, size);
#endif
  return 0;
}
