// app.ini and the Lua editor files: what start-up shows and what close writes.
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "app_harness.h"
#include "base/app_settings.h"
#include "base/cp936.h"
#include "full_disk.h"
#include "panels/message_hook.h"

namespace korvato::testing {
namespace {

// Every SettingsTest case works on the harness's config folder, except the full-disk one, which
// builds its windows on a disk of its own.
class SettingsTest : public AppHarness {};

TEST_F(SettingsTest, NoFileShowsTheDefaults) {
  StartApp();
  EXPECT_EQ(Find<QComboBox>("ComboBoxCommPort")->currentText(), QStringLiteral("2-USB"));
  EXPECT_EQ(Find<QLineEdit>("EditIPAddr")->text(), QStringLiteral("192.168.1.211"));
  const char* defaults[] = {"test_gpio()",  "test_ledout()", "test_swd()",   "test_analog()",
                            "test_func5()", "test_func6()",  "test_func7()", "test_func8()"};
  // Only the first eight commands have a default, and the note beside each starts with the same
  // text; rows 9 to 16 start empty. The widgets count from 1 and the array from 0, so EditLua8 is
  // compared with defaults[7].
  for (int n = 1; n <= 16; ++n) {
    const QString want = n <= 8 ? QString::fromLatin1(defaults[n - 1]) : QString();
    EXPECT_EQ(Find<QLineEdit>(QStringLiteral("EditLua%1").arg(n))->text(), want) << n;
    EXPECT_EQ(Find<QLineEdit>(QStringLiteral("EditLuaNote%1").arg(n))->text(), want) << n;
  }
  EXPECT_TRUE(Find<QCheckBox>("CheckBoxLuaWordWrap")->isChecked());
  // The loaded flag is expected to be 1 although the test wrote no app.ini, so it does not tell
  // whether a file was there.
  EXPECT_EQ(app_->form1.settings().main.loaded, 1);
  EXPECT_EQ(app_->form1.settings().SerialPort(), SerialPortNameFor(1));
}

TEST_F(SettingsTest, CommInterfaceOutsideTheBoxSelectsUsb) {
  const struct {
    const char* value;
    const char* shown;
  } cases[] = {{"7", "2-USB"}, {"-1", "2-USB"}, {"x", "2-USB"}, {"0", "0-以太网"}, {"1", "1-WiFi"}};
  // 7 and -1 lie outside the box and x is no number; all three fall back to USB. The rows with 0
  // and 1 show that a valid value is still taken, so the fallback cannot hide a key that is never
  // read.
  for (const auto& c : cases) {
    WriteConfigFile("app.ini", QByteArray("[Main]\nIPAddr=127.0.0.1\nCommInterface=") + c.value + "\n");
    StartApp();
    EXPECT_EQ(Find<QComboBox>("ComboBoxCommPort")->currentText(), QString::fromUtf8(c.shown)) << c.value;
    // The windows go before the next pass writes its app.ini, so that each StartApp() reads the
    // file of its own case.
    app_.reset();
  }
}

TEST_F(SettingsTest, CloseWritesEverythingAndKeepsForeignKeys) {
  // The keys are written without spaces around the equals sign. The checks after the close look
  // for "Device = " with spaces, so they fail if the file is merely left untouched, and also if
  // the rewrite drops a section or key the program does not know.
  WriteConfigFile("app.ini",
                  "[Other]\nDevice=STM32F103C8\n\n[Main]\nCommInterface=0\nIPAddr=127.0.0.2\n"
                  "UDPPort=31000\nFutureKey=kept\n\n[Lua]\nLuaCmd3=my_cmd()\nWordwrap=0\n");
  StartApp();
  EXPECT_EQ(Find<QLineEdit>("EditLua3")->text(), QStringLiteral("my_cmd()"));
  EXPECT_FALSE(Find<QCheckBox>("CheckBoxLuaWordWrap")->isChecked());
  CloseApp();

  const AppSettings s = LoadAppSettings(ConfigPath("app.ini"));
  EXPECT_EQ(s.main.CommInterface, 0);
  EXPECT_EQ(s.main.IPAddr, "127.0.0.2");
  EXPECT_EQ(s.main.UDPPort, 31000);
  // The array counts from 0: the key LuaCmd3 and the field EditLua3 are element 2.
  EXPECT_EQ(s.luaCmd[2], QStringLiteral("my_cmd()"));
  EXPECT_EQ(s.wordwrap, 0);
  const QByteArray ini = ReadConfigFile("app.ini");
  EXPECT_TRUE(ini.contains("Device = STM32F103C8")) << ini.constData();
  EXPECT_TRUE(ini.contains("FutureKey = kept"));
  // This key was not in the input and its note is empty by default, so finding it shows that empty
  // entries are written too.
  EXPECT_TRUE(ini.contains("LuaNote16"));
  // Nothing was typed in either editor; both files are still expected after a close.
  EXPECT_TRUE(QFile::exists(ConfigPath("LuaUser1.lua")));
  EXPECT_TRUE(QFile::exists(ConfigPath("LuaUser2.lua")));
}

// The scope's set-up and the outputs' boxes come back; the output does not
// start, and a value that does not fit a control leaves it as it was.
TEST_F(SettingsTest, ScopeAndOutputBoxesComeBackWithTheOutputOff) {
  StartApp();
  Find<QComboBox>("ComboBoxFreq")->setCurrentIndex(13);
  Find<QComboBox>("ComboBoxSampleSize")->setCurrentIndex(3);
  Find<QComboBox>("ComboBoxTrigEdge")->setCurrentIndex(1);
  Find<QAbstractSlider>("ScrollBarTrigPos")->setValue(20);
  // click() acts as a user would and emits clicked(), which setChecked() does not. The index
  // counts the group's radio buttons in child order, so 5 is the sixth button; adding or
  // reordering buttons in the group changes which one is meant.
  Find<QGroupBox>("Radio_CH2Gain")->findChildren<QRadioButton*>()[5]->click();
  Find<QComboBox>("ComboBoxWaveType")->setCurrentIndex(2);
  // On a box that is not editable, setCurrentText() does nothing when no item matches, so this
  // step relies on the box accepting 1234 as typed text or as an item.
  Find<QComboBox>("ComboBoxDacVpp")->setCurrentText(QStringLiteral("1234"));
  Find<QLineEdit>("EditDacInput")->setText(QStringLiteral("-1500"));
  Find<QComboBox>("ComboBoxTVCC")->setCurrentText(QStringLiteral("1.8"));
  CloseApp();
  const QByteArray ini = ReadConfigFile("app.ini");
  EXPECT_TRUE(ini.contains("[Scope]") && ini.contains("[Outputs]")) << ini.constData();
  // Turns the saved trigger channel into index 9, which the box does not have. replace() changes
  // nothing when it finds no match, so this literal must follow the format in which a close writes
  // an index, or the check on ComboBoxTrigChan below no longer tests a value that does not fit.
  WriteConfigFile("app.ini", QByteArray(ini).replace("ComboBoxTrigChan = #0", "ComboBoxTrigChan = #9"));

  StartApp();
  EXPECT_EQ(Find<QComboBox>("ComboBoxFreq")->currentIndex(), 13);
  EXPECT_EQ(Find<QComboBox>("ComboBoxSampleSize")->currentIndex(), 3);
  EXPECT_EQ(Find<QComboBox>("ComboBoxTrigEdge")->currentIndex(), 1);
  EXPECT_EQ(Find<QComboBox>("ComboBoxTrigChan")->currentIndex(), 0);
  EXPECT_EQ(Find<QAbstractSlider>("ScrollBarTrigPos")->value(), 20);
  EXPECT_TRUE(Find<QGroupBox>("Radio_CH2Gain")->findChildren<QRadioButton*>()[5]->isChecked());
  EXPECT_EQ(Find<QComboBox>("ComboBoxWaveType")->currentIndex(), 2);
  EXPECT_EQ(Find<QComboBox>("ComboBoxDacVpp")->currentText(), QStringLiteral("1234"));
  EXPECT_EQ(Find<QLineEdit>("EditDacInput")->text(), QStringLiteral("-1500"));
  EXPECT_EQ(Find<QComboBox>("ComboBoxTVCC")->currentText(), QStringLiteral("1.8"));
  EXPECT_EQ(Find<QLabel>("LabelDacState")->text(), QStringLiteral("输出关闭"));
}

TEST_F(SettingsTest, TheCalibrationWindowKeepsItsInitGuard) {
  WriteConfigFile("app.ini", "[Calib]\nInitGuard=1234\n");
  StartApp();
  // The value is read as hexadecimal even without a prefix: 1234 in the file becomes 0x1234, which
  // is 4660 in decimal. The close then writes it with the 0x prefix, and both forms must mean the
  // same number.
  EXPECT_EQ(app_->calib.initGuard(), 0x1234);
  CloseApp();
  EXPECT_TRUE(ReadConfigFile("app.ini").contains("InitGuard = 0x1234"));
}

TEST_F(SettingsTest, EditorTextsTravelThroughIniAndFiles) {
  StartApp();
  // The text mixes what is hard to keep on one ini line: Chinese, quotes, real line ends, and
  // backslashes followed by the letter n in C:\\new, which must not come back as a line end.
  const QString first = QStringLiteral("print(\"你好\")\nlocal p = \"C:\\\\new\"\n");
  Find<QPlainTextEdit>("MemoLuaTemp1")->setPlainText(first);
  Find<QPlainTextEdit>("MemoLuaTemp2")->setPlainText(QStringLiteral("second"));
  Find<QLineEdit>("EditLuaNote9")->setText(QStringLiteral("注释九"));
  CloseApp();
  // The Lua file holds the editor's text as UTF-8, byte for byte, with its last line end kept and
  // nothing added. The ini has another encoding, so the two must not share one conversion.
  EXPECT_EQ(ReadConfigFile("LuaUser1.lua"), first.toUtf8());
  // app.ini is shared with the Windows version, which reads code page 936.
  EXPECT_TRUE(ReadConfigFile("app.ini").contains(ToCp936(QStringLiteral("LuaNote9 = 注释九"))));
  app_.reset();

  // The ini value alone restores the editor when the file is gone; the file
  // wins when present.
  QFile::remove(ConfigPath("LuaUser1.lua"));
  // Differs from the text "second" that the close saved, so the editor's content tells which
  // source was used.
  WriteConfigFile("LuaUser2.lua", "from file");
  StartApp();
  EXPECT_EQ(Find<QPlainTextEdit>("MemoLuaTemp1")->toPlainText(), first);
  EXPECT_EQ(Find<QPlainTextEdit>("MemoLuaTemp2")->toPlainText(), QStringLiteral("from file"));
  EXPECT_EQ(Find<QLineEdit>("EditLuaNote9")->text(), QStringLiteral("注释九"));
}

// The disk is full at close: the user is told which files and why, and each
// keeps what it held (the next start finds the old settings, not defaults).
TEST_F(SettingsTest, SettingsThatCannotBeWrittenAreReportedAndTheOldFilesKept) {
  test::FullDisk disk;
  ASSERT_TRUE(disk.ok());
  const QByteArray ini = "[Main]\nCommInterface=0\nIPAddr=127.0.0.2\nBroadcastAddr=127.0.0.1\n";
  // Both files are written while the disk still has room; they are the old content that must
  // survive the failed save.
  ASSERT_TRUE(WriteFileAtomic(disk.filePath("app.ini"), ini));
  ASSERT_TRUE(WriteFileAtomic(disk.filePath("LuaUser1.lua"), "-- mine"));
  QStringList shown;
  // The hook collects messages in shown, which it holds by reference. The former hook is therefore
  // put back before shown goes out of scope.
  const MessageHook before = SetMessageHook([&](QWidget*, const QString& text) { shown << text; });
  {
    // The windows are built here and not by StartApp(), because their folder has to be the small
    // disk.
    AppWindows app(disk.path());
    app.form1.findChild<QLineEdit*>("EditIPAddr")->setText(QStringLiteral("127.0.0.9"));
    app.form1.findChild<QPlainTextEdit*>("MemoLuaTemp1")->setPlainText(QStringLiteral("-- typed, not saved"));
    // The disk is filled only after start-up has read the files and the fields were edited, so
    // that just the save at close meets the lack of space. It stays full until close() has
    // returned.
    disk.Fill();
    app.form1.close();
    disk.Release();
  }
  SetMessageHook(before);
  // Two files fail, but the user gets one message that names both.
  ASSERT_EQ(shown.size(), 1);
  const QString& message = shown[0];
  EXPECT_TRUE(message.startsWith(QStringLiteral("设置未能保存："))) << message.toStdString();
  EXPECT_TRUE(message.contains(disk.filePath("app.ini") + ": ")) << message.toStdString();
  EXPECT_TRUE(message.contains(disk.filePath("LuaUser1.lua") + ": ")) << message.toStdString();
  // These are the system's texts for ENOSPC and EFBIG; either one is accepted as the reason.
  EXPECT_TRUE(message.contains("No space left on device") || message.contains("File too large"))
      << message.toStdString();
  QFile f(disk.filePath("app.ini"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Compared byte for byte: a truncated file fails, and so does a successful save, which would
  // hold the new address.
  EXPECT_EQ(f.readAll(), ini);
  EXPECT_EQ(ReadTextFile(disk.filePath("LuaUser1.lua")), QStringLiteral("-- mine"));
}

TEST_F(SettingsTest, FilesInCodePage936AreRead) {
  // 测试 in code page 936, as the Windows version writes its files.
  WriteConfigFile("app.ini", "[Lua]\nLuaNote1=\xB2\xE2\xCA\xD4\n");
  // These bytes are not valid UTF-8, since B2 cannot begin a character, so the reader can tell the
  // two encodings apart. It needs to, because the program itself writes this file as UTF-8.
  WriteConfigFile("LuaUser1.lua", "-- \xB2\xE2\xCA\xD4\n");
  StartApp();
  EXPECT_EQ(Find<QLineEdit>("EditLuaNote1")->text(), QStringLiteral("测试"));
  EXPECT_EQ(Find<QPlainTextEdit>("MemoLuaTemp1")->toPlainText(), QStringLiteral("-- 测试\n"));
}

TEST_F(SettingsTest, SerialPortNameAndBroadcastKeys) {
  WriteConfigFile("app.ini", "[Main]\nSerialPortNo=3\n");
  StartApp();
  // With no SerialPortName in the file, the port name is derived from the number, here 3.
  EXPECT_EQ(app_->form1.settings().SerialPort(), SerialPortNameFor(3));
  EXPECT_EQ(app_->form1.settings().broadcastAddr, QStringLiteral("255.255.255.255"));
  app_.reset();
  WriteConfigFile("app.ini", "[Main]\nSerialPortNo=3\nSerialPortName=/tmp/some-tty\nBroadcastAddr=127.0.0.1\n");
  StartApp();
  // The number 3 is still in the file, but a name given explicitly wins over it.
  EXPECT_EQ(app_->form1.settings().SerialPort(), QStringLiteral("/tmp/some-tty"));
  EXPECT_EQ(app_->form1.settings().broadcastAddr, QStringLiteral("127.0.0.1"));
}

TEST_F(SettingsTest, LuaNumbersOutsideTheirRangeGiveTheDefaults) {
  const struct {
    const char* ini;
    int timeMs, memoryMB, printPort;
  } cases[] = {{"", 2000, 64, 777},
               {"DesktopLuaTimeMs=500\nDesktopLuaMemoryMB=16\nPrintPort=40777\n", 500, 16, 40777},
               {"DesktopLuaTimeMs=0\nDesktopLuaMemoryMB=1\nPrintPort=0\n", 2000, 64, 777},
               {"DesktopLuaTimeMs=999999999\nDesktopLuaMemoryMB=x\nPrintPort=65536\n", 2000, 64, 777}};
  for (const auto& c : cases) {
    WriteConfigFile("app.ini", QByteArray("[Lua]\n") + c.ini);
    const AppSettings s = LoadAppSettings(ConfigPath("app.ini"));
    EXPECT_EQ(s.desktopLuaTimeMs, c.timeMs) << c.ini;
    EXPECT_EQ(s.desktopLuaMemoryMB, c.memoryMB) << c.ini;
    EXPECT_EQ(s.printPort, c.printPort) << c.ini;
  }
  // Written back, so that a user finds them.
  ASSERT_TRUE(SaveAppSettings(ConfigPath("app.ini"), LoadAppSettings(ConfigPath("app.ini"))));
  // The file still held the last case, so the defaults have to replace 999999999, x and 65536 in
  // it.
  const QByteArray ini = ReadConfigFile("app.ini");
  EXPECT_TRUE(ini.contains("DesktopLuaTimeMs = 2000")) << ini.constData();
  EXPECT_TRUE(ini.contains("DesktopLuaMemoryMB = 64"));
  EXPECT_TRUE(ini.contains("PrintPort = 777"));
}

TEST(LineEscapes, RoundTrip) {
  // The pair to watch is "a", line end, "b" against "a", backslash, "n", "b": both must survive,
  // so the escape character itself needs escaping. A backslash at the very end and two of them
  // before an n test the same rule at its edges.
  const QString cases[] = {QString(),
                           QStringLiteral("one"),
                           QStringLiteral("a\nb"),
                           QStringLiteral("a\\nb"),
                           QStringLiteral("end\\"),
                           QStringLiteral("\n\n"),
                           QStringLiteral("x\\\\n\ny")};
  for (const QString& c : cases) {
    // An ini value ends with its line, so a line end left in the escaped text would cut the value
    // off.
    EXPECT_FALSE(EscapeLines(c).contains(QLatin1Char('\n')));
    EXPECT_EQ(UnescapeLines(EscapeLines(c)), c) << c.toStdString();
  }
  // Carriage returns are not kept: CR LF and a lone CR each become one line feed. The round trip
  // is exact only for text without them.
  EXPECT_EQ(UnescapeLines(EscapeLines(QStringLiteral("a\r\nb\rc"))), QStringLiteral("a\nb\nc"));
}

}  // namespace
}  // namespace korvato::testing
