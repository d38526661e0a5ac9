#pragma once
// app.ini: the settings of the main window's pages, read once at start-up and
// written once at close; each page loads and saves its own fields. Sections and keys this window does not own are kept
// as they were found.
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <cstdint>
#include <optional>
#include <string>

#include "base/atomic_file.h"
#include "bounded_file.h"
#include "programmer_settings.h"

namespace korvato {

// The main window's settings record.
struct INI_PARAM_T {
  int loaded = 0;
  int CommInterface = 2;  // 0 Ethernet, 1 WiFi, 2 USB
  std::string IPAddr = "192.168.1.211";
  int UDPPort = 30010;
  int SerialPortNo = 1;
};

inline constexpr int kLuaRows = 16;

// Maps the settings' port number n to a port name ("COMn" on Windows,
// /dev/ttyACM(n-1) on Linux).
QString SerialPortNameFor(int portNo);

struct AppSettings {
  INI_PARAM_T main;
  // A port name or device path; empty: the port SerialPortNo names.
  QString serialPortName;
  QString broadcastAddr = QStringLiteral("255.255.255.255");
  QString helpUrl = QStringLiteral("https://www.korvato.com/help");
  QString sourceUrl = QStringLiteral("https://www.korvato.com/source");
  // The windows' language from the next start: "auto" (the system's),
  // "zh_CN" or "en".
  QString language = QStringLiteral("auto");

  QString fileName1;
  std::array<QString, kLuaRows> luaCmd;
  std::array<QString, kLuaRows> luaNote;
  QString luaUser1, luaUser2;
  int wordwrap = 1;
  // Where the instrument sends what its Lua prints; 1 … 65535.
  int printPort = 777;
  // Bounds of the desktop Lua state, for device files from elsewhere; a
  // value outside the range below gives the default.
  int desktopLuaTimeMs = 2000;  // one chunk, 100 … 600000
  int desktopLuaMemoryMB = 64;  // the state, 4 … 4096
  // [Calib] InitGuard, hexadecimal: the CALIB_CTRL value that makes the
  // instrument refill its calibration block; it must match the instrument's
  // firmware. Missing or not a guard (0 and 1 are commands): the default.
  std::optional<uint16_t> calibInitGuard;
  // [Scope] and [Outputs]: the pages' controls by objectName, in the pages'
  // own text form, so that their set-up survives a restart.
  std::map<std::string, std::string> scopeControls, outputControls;
  ProgrammerSettings programmer;  // [Programmer], the programmer window's

  // What could not be taken from the files as they are, a line each (UTF-8).
  QStringList loadProblems;
  // app.ini is there but was refused: the defaults stand, and the file is
  // written back only when the user changes a setting.
  bool iniRefused = false;

  AppSettings();
  // The port the serial link opens.
  QString SerialPort() const;
};

// A missing or unreadable file gives the defaults; `loaded` becomes 1.
AppSettings LoadAppSettings(const QString& iniPath);
// Writes [Main], [Lua] and [Calib] into the file as it is now on disk, atomically, in
// code page 936 as the Windows version reads it (UTF-8 when a text does not
// fit that code page).
[[nodiscard]] WriteResult SaveAppSettings(const QString& iniPath, const AppSettings& s);
// The settings as SaveAppSettings writes them into an empty file: two
// records that give the same bytes save the same.
QByteArray AppSettingsBytes(const AppSettings& s);

// Editor texts (the Lua editor files, their app.ini values) are cut here.
inline constexpr qsizetype kEditorTextChars = 1 << 20;
// Any other app.ini value is cut here.
inline constexpr qsizetype kIniValueChars = 4096;

// A text file as the Windows version or this one wrote it (UTF-8, else code
// page 936), of at most kEditorTextChars bytes; nothing when it cannot be
// read, `why` (when given) says why.
std::optional<QString> ReadTextFile(const QString& path, FileRead* why = nullptr);
// UTF-8, atomically.
[[nodiscard]] WriteResult WriteTextFileAtomic(const QString& path, const QString& text);

// One ini value for a text of several lines, and back.
QString EscapeLines(const QString& text);
QString UnescapeLines(const QString& value);

}  // namespace korvato
