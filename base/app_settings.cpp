/*
 * Turns app.ini and the two Lua editor texts into an AppSettings value at start-up and back into
 * files at close. LoadAppSettings begins from the defaults of the AppSettings constructor and
 * overrides them with what the file holds, replacing numbers it cannot use and collecting messages
 * in loadProblems for the window to show. StoreAppSettings is the single list of what gets
 * written; SaveAppSettings applies it on top of the file on disk, AppSettingsBytes to an empty ini
 * so that two states can be compared. A field added to the load therefore needs its line in
 * StoreAppSettings too.
 */
#include "app_settings.h"

#include <QFile>
#include <climits>

#include "atomic_file.h"
#include "cp936.h"
#include "ini_file.h"
#include "settings_texts.h"

namespace korvato {

QString SerialPortNameFor(int portNo) {
#ifdef Q_OS_WIN
  return QStringLiteral("COM%1").arg(portNo);
#else
  // Port numbers count from 1 but device names from 0: port 1 is /dev/ttyACM0, port 3 is
  // /dev/ttyACM2. Zero and negative numbers also give ttyACM0.
  return QStringLiteral("/dev/ttyACM%1").arg(portNo > 0 ? portNo - 1 : 0);
#endif
}
namespace {

constexpr const char* kMain = "Main";
constexpr const char* kLua = "Lua";
constexpr const char* kCalib = "Calib";
constexpr const char* kScope = "Scope";
constexpr const char* kOutputs = "Outputs";
const char* const kDefaultCommands[8] = {"test_gpio()",  "test_ledout()", "test_swd()",   "test_analog()",
                                         "test_func5()", "test_func6()",  "test_func7()", "test_func8()"};

QString Get(const IniFile& ini, const char* section, const std::string& key, const QString& def) {
  const auto v = ini.Value(section, key);
  return v ? QString::fromStdString(*v) : def;
}

// A value cut to `chars`, with a line for the log when it was longer.
QString GetCut(const IniFile& ini, const char* section, const std::string& key, const QString& def, qsizetype chars,
               AppSettings& s, const QString& iniPath) {
  QString v = Get(ini, section, key, def);
  if (v.size() <= chars) return v;
  // The message goes to the caller's settings, so a cut is reported at start-up instead of text
  // vanishing silently.
  s.loadProblems << QString::fromStdString(SettingsTexts::ValueCut(iniPath.toStdString(), key, std::size_t(chars)));
  v.truncate(chars);
  return v;
}

// A number too large for int gives the default; a plain cast could turn it into some unrelated
// value.
int GetInt(const IniFile& ini, const char* section, const char* key, int def) {
  const auto v = ini.Integer(section, key);
  return v && *v >= INT_MIN && *v <= INT_MAX ? int(*v) : def;
}

// Out of range means the default, not the nearest limit: a PrintPort of 70000 gives the default
// port, not 65535.
int GetIntIn(const IniFile& ini, const char* section, const char* key, int def, int low, int high) {
  const int n = GetInt(ini, section, key, def);
  return n >= low && n <= high ? n : def;
}

void Set(IniFile& ini, const char* section, const std::string& key, const QString& value) {
  ini.SetText(section, key, value.toStdString());
}

std::string Key(const char* stem, int n) { return stem + std::to_string(n); }

// Hexadecimal, with or without 0x; 0 and 1 open and close calibration.
std::optional<uint16_t> GuardValue(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  QString t = QString::fromStdString(*text).trimmed();
  if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) t = t.mid(2);
  bool ok = false;
  const uint v = t.toUInt(&ok, 16);
  // toUInt accepts a leading plus sign, so that is refused separately. "0x1A2B" and "1a2b" both
  // give 6699; "1", "10000" (65536) and text that is not hexadecimal give no guard.
  if (!ok || t.startsWith(QLatin1Char('+')) || v < 2 || v > 0xFFFF) return std::nullopt;
  return uint16_t(v);
}

}  // namespace

AppSettings::AppSettings() {
  // Command and note start out with the same text. LoadAppSettings passes these as defaults, so a
  // row whose key is absent keeps them.
  for (int i = 0; i < 8; ++i) luaCmd[i] = luaNote[i] = QString::fromLatin1(kDefaultCommands[i]);
}

// A name set explicitly wins; the port number counts only while the name is empty.
QString AppSettings::SerialPort() const {
  return serialPortName.isEmpty() ? SerialPortNameFor(main.SerialPortNo) : serialPortName;
}

// Puts a text of several lines into one ini value. Backslashes are doubled so that a typed
// backslash followed by n stays distinct from a line break when UnescapeLines reads it back.
QString EscapeLines(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('\\')) {
      out += QStringLiteral("\\\\");
    } else if (c == QLatin1Char('\n')) {
      out += QStringLiteral("\\n");
    } else if (c == QLatin1Char('\r')) {
      // The CR is dropped here and the LF writes the break on the next pass. A CR on its own
      // counts as a break too, so all line ends come back as LF.
      if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) continue;  // CR LF is one line end
      out += QStringLiteral("\\n");
    } else {
      out += c;
    }
  }
  return out;
}

// Reads left to right and consumes both characters of a pair, so two backslashes and an n give a
// backslash and an n, not a line break. A backslash before any other character, or at the very
// end, stays as it is.
QString UnescapeLines(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (int i = 0; i < value.size(); ++i) {
    if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
      if (value[i + 1] == QLatin1Char('n')) {
        out += QLatin1Char('\n');
        ++i;
        continue;
      }
      if (value[i + 1] == QLatin1Char('\\')) {
        out += QLatin1Char('\\');
        ++i;
        continue;
      }
    }
    out += value[i];
  }
  return out;
}

// `why` may be null. It is set on success as well, and lets the caller tell a missing file from a
// refused one.
std::optional<QString> ReadTextFile(const QString& path, FileRead* why) {
  const BoundedFile file = ReadBoundedFile(QFile::encodeName(path).toStdString(), std::size_t(kEditorTextChars));
  if (why) *why = file.status;
  if (file.status != FileRead::Ok) return std::nullopt;
  return FromUtf8OrCp936(QByteArrayView(file.bytes.data(), qsizetype(file.bytes.size())));
}

WriteResult WriteTextFileAtomic(const QString& path, const QString& text) { return WriteFileAtomic(path, text.toUtf8()); }

AppSettings LoadAppSettings(const QString& iniPath) {
  AppSettings s;
  IniFile ini;
  FileRead why = FileRead::Ok;
  // A missing file is a normal first start and leaves the defaults without a message.
  if (!ini.Load(iniPath, &why) && why != FileRead::Missing) {
    s.iniRefused = true;
    s.loadProblems << QString::fromStdString(SettingsTexts::FileRefused(iniPath.toStdString(), why, kIniFileLimit));
  }

  INI_PARAM_T& m = s.main;
  m.CommInterface = GetInt(ini, kMain, "CommInterface", 2);
  if (m.CommInterface < 0 || m.CommInterface > 2) m.CommInterface = 2;
  m.IPAddr = Get(ini, kMain, "IPAddr", QString::fromStdString(m.IPAddr)).toStdString();
  m.UDPPort = GetInt(ini, kMain, "UDPPort", 30010);
  m.SerialPortNo = GetInt(ini, kMain, "SerialPortNo", 1);
  s.serialPortName = Get(ini, kMain, "SerialPortName", QString()).trimmed();
  s.broadcastAddr = Get(ini, kMain, "BroadcastAddr", s.broadcastAddr).trimmed();
  s.helpUrl = Get(ini, kMain, "HelpUrl", s.helpUrl).trimmed();
  s.sourceUrl = Get(ini, kMain, "SourceUrl", s.sourceUrl).trimmed();
  s.language = Get(ini, kMain, "Language", s.language).trimmed();

  s.fileName1 = GetCut(ini, kLua, "FileName1", QString(), kIniValueChars, s, iniPath);
  for (int n = 1; n <= kLuaRows; ++n) {
    s.luaCmd[n - 1] = GetCut(ini, kLua, Key("LuaCmd", n), s.luaCmd[n - 1], kIniValueChars, s, iniPath);
    s.luaNote[n - 1] = GetCut(ini, kLua, Key("LuaNote", n), s.luaNote[n - 1], kIniValueChars, s, iniPath);
  }
  // The length limit applies to the escaped form, where a line break or backslash takes two
  // characters. TForm1 replaces this text with LuaUser1.lua when that file can be read.
  s.luaUser1 = UnescapeLines(GetCut(ini, kLua, "LuaUser1", QString(), kEditorTextChars, s, iniPath));
  s.luaUser2 = UnescapeLines(GetCut(ini, kLua, "LuaUser2", QString(), kEditorTextChars, s, iniPath));
  s.wordwrap = GetInt(ini, kLua, "Wordwrap", 1);
  s.printPort = GetIntIn(ini, kLua, "PrintPort", s.printPort, 1, 65535);
  s.desktopLuaTimeMs = GetIntIn(ini, kLua, "DesktopLuaTimeMs", s.desktopLuaTimeMs, 100, 600000);
  s.desktopLuaMemoryMB = GetIntIn(ini, kLua, "DesktopLuaMemoryMB", s.desktopLuaMemoryMB, 4, 4096);
  // These controls are copied key by key without checking.
  for (auto [section, controls] : {std::pair{kScope, &s.scopeControls}, {kOutputs, &s.outputControls}})
    for (const std::string& key : ini.Keys(section)) (*controls)[key] = ini.Text(section, key);
  s.calibInitGuard = GuardValue(ini.Value(kCalib, "InitGuard"));
  s.programmer = ReadProgrammerSettings(ini);
  m.loaded = 1;
  return s;
}

namespace {

void StoreAppSettings(IniFile& ini, const AppSettings& s) {
  const INI_PARAM_T& m = s.main;
  ini.SetInteger(kMain, "CommInterface", m.CommInterface);
  ini.SetText(kMain, "IPAddr", m.IPAddr);
  ini.SetInteger(kMain, "UDPPort", m.UDPPort);
  ini.SetInteger(kMain, "SerialPortNo", m.SerialPortNo);
  Set(ini, kMain, "SerialPortName", s.serialPortName);
  Set(ini, kMain, "BroadcastAddr", s.broadcastAddr);
  Set(ini, kMain, "HelpUrl", s.helpUrl);
  Set(ini, kMain, "SourceUrl", s.sourceUrl);
  Set(ini, kMain, "Language", s.language);

  Set(ini, kLua, "FileName1", s.fileName1);
  for (int n = 1; n <= kLuaRows; ++n) {
    Set(ini, kLua, Key("LuaCmd", n), s.luaCmd[n - 1]);
    Set(ini, kLua, Key("LuaNote", n), s.luaNote[n - 1]);
  }
  Set(ini, kLua, "LuaUser1", EscapeLines(s.luaUser1));
  Set(ini, kLua, "LuaUser2", EscapeLines(s.luaUser2));
  ini.SetInteger(kLua, "Wordwrap", s.wordwrap);
  ini.SetInteger(kLua, "PrintPort", s.printPort);
  ini.SetInteger(kLua, "DesktopLuaTimeMs", s.desktopLuaTimeMs);
  ini.SetInteger(kLua, "DesktopLuaMemoryMB", s.desktopLuaMemoryMB);
  // Without a guard the key is not touched, so whatever the file holds there survives a save. Four
  // digits are padded: 255 is written as 0x00FF, which GuardValue reads back.
  if (s.calibInitGuard)
    ini.SetText(kCalib, "InitGuard", QString::asprintf("0x%04X", unsigned(*s.calibInitGuard)).toStdString());
  for (auto [section, controls] : {std::pair{kScope, &s.scopeControls}, {kOutputs, &s.outputControls}})
    for (const auto& [key, value] : *controls) ini.SetText(section, key, value);
  WriteProgrammerSettings(ini, s.programmer);
}

}  // namespace

// TForm1 compares these bytes from start and close to decide whether a refused file may be
// overwritten.
QByteArray AppSettingsBytes(const AppSettings& s) {
  IniFile ini;
  StoreAppSettings(ini, s);
  return ini.Bytes(IniFile::Encoding::kUtf8);
}

WriteResult SaveAppSettings(const QString& iniPath, const AppSettings& s) {
  // Read the file again: sections and keys this program does not know keep
  // what they hold now.
  IniFile ini;
  ini.Load(iniPath);
  // Stored after the load, so that current settings replace those on disk.
  StoreAppSettings(ini, s);
  // The Windows version reads the same file.
  return ini.Save(iniPath, IniFile::Encoding::kCp936);
}

}  // namespace korvato
