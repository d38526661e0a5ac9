/*
 * Checks IniFile in memory and on disk: what it keeps of a file it did not write, which encoding
 * it saves in, and how it reads integers. Most tests set or load text, take the bytes and compare
 * them exactly, so spacing and line ends are part of what is fixed here.
 */
#include "base/ini_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "base/cp936.h"

namespace korvato {
namespace {

TEST(IniFile, KeepsOrderCommentsForeignSectionsAndRawValues) {
  IniFile ini;
  ini.LoadBytes(
      "; written by hand\r\n[Programmer]\r\nDevice=STM32F103C8\r\n\r\n[Main]\r\nZeta=1\r\nAlpha=\"quoted\" "
      "C:\\new\\%x%\r\n");
  EXPECT_EQ(ini.Text("Main", "Alpha"), "\"quoted\" C:\\new\\%x%");
  // A new key goes to the end of its section, and a new section to the end of the file.
  ini.SetText("Main", "IPAddr", "127.0.0.1");
  ini.SetText("Lua", "LuaCmd1", "print('a = b')");
  // Output is normalised: CRLF becomes LF, "Zeta=1" becomes "Zeta = 1", and two blank lines
  // precede each section here, though the input had one or none.
  EXPECT_EQ(ini.Bytes(IniFile::Encoding::kUtf8),
            QByteArray("; written by hand\n\n\n[Programmer]\nDevice = STM32F103C8\n\n\n[Main]\nZeta = 1\n"
                       "Alpha = \"quoted\" C:\\new\\%x%\nIPAddr = 127.0.0.1\n\n\n[Lua]\nLuaCmd1 = print('a = b')\n"));
}

TEST(IniFile, WritesCodePage936WhereverItKeepsTheText) {
  const struct {
    const char* utf8;
    bool cp936;
  } cases[] = {
      {"ascii", true},
      {"D:\\固件\\app.hex", true},
      {"a\U0001F600b", false},  // not in the code page: '?' would lose it
      {"模", false},            // its two bytes C4 A3 are valid UTF-8 ("ģ")
  };
  for (const auto& c : cases) {
    IniFile ini;
    ini.SetText("Programmer", "InputDataFile1", c.utf8);
    const QByteArray bytes = ini.Bytes(IniFile::Encoding::kCp936);
    const QByteArray utf8 = ini.Bytes(IniFile::Encoding::kUtf8);
    // Code page 936 is a request: if the value would not survive it, the whole output is the UTF-8
    // form instead.
    EXPECT_EQ(bytes, c.cp936 ? ToCp936(QString::fromUtf8(utf8)) : utf8) << c.utf8;
    IniFile back;
    back.LoadBytes(bytes);
    // LoadBytes is not told the encoding, so it must recognise either form by itself.
    EXPECT_EQ(back.Text("Programmer", "InputDataFile1"), c.utf8);
  }
}

TEST(IniFile, ReadsFilesOfTheWindowsVersion) {
  QTemporaryDir dir;
  const QString path = dir.filePath("app.ini");
  IniFile ini;
  EXPECT_FALSE(ini.Load(path));
  // A missing key gives no value at all, which differs from an empty text.
  EXPECT_EQ(ini.Value("Main", "IPAddr"), std::nullopt);
  {
    // The inner scope closes the file, so its bytes are written out before Load reads it.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Lua]\r\nLuaNote1=" + ToCp936(QStringLiteral("测试")) + "\r\n");
  }
  ASSERT_TRUE(ini.Load(path));
  EXPECT_EQ(ini.Text("Lua", "LuaNote1"), "测试");
  ini.SetText("Lua", "LuaNote2", "第二");
  ASSERT_TRUE(ini.Save(path, IniFile::Encoding::kCp936));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "[Lua]\nLuaNote1 = " + ToCp936(QStringLiteral("测试")) +
                             "\nLuaNote2 = " + ToCp936(QStringLiteral("第二")) + "\n");
}

TEST(IniFile, Integers) {
  // The bounds are those of int64_t: 2415919104 is past 32 signed bits yet fits, while
  // 9223372036854775808 is 2^63, one too many.
  const struct {
    const char* text;
    std::optional<int64_t> value;
  } cases[] = {{"7", 7},
               {"-1", -1},
               {"0x08010000", 0x08010000},
               {"2415919104", 2415919104},
               {"9223372036854775808", std::nullopt},
               {"x", std::nullopt},
               {"", std::nullopt},
               {"1.5", std::nullopt},
               {"0x", std::nullopt},
               {"--1", std::nullopt}};
  for (const auto& c : cases) {
    IniFile ini;
    ini.SetText("Main", "N", c.text);
    EXPECT_EQ(ini.Integer("Main", "N"), c.value) << c.text;
  }
  IniFile ini;
  EXPECT_EQ(ini.Integer("Main", "Missing"), std::nullopt);
  ini.SetInteger("Main", "N", -32768);
  EXPECT_EQ(ini.Text("Main", "N"), "-32768");
}

}  // namespace
}  // namespace korvato
