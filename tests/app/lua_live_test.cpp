// The Lua page against the simulated instrument, which runs the Lua it gets
// in a real Lua state and sends what it prints as datagrams to the print
// port (a free high port here).
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QUdpSocket>

#include "app_harness.h"
#include "base/cp936.h"
#include "free_port.h"
#include "link/registers.h"
#include "lua/lua_page.h"
#include "panels/message_hook.h"
#include "panels/settings_page.h"

namespace korvato::testing {
namespace {

// Fixture that gives the simulator and the window the same print port, one by command line and the
// other by the ini file, and opens the window's listener before each test. The program's messages
// are collected in messages_, so a test can also check that none came.
class LuaLiveTest : public AppHarness {
 protected:
  void SetUp() override {
    if (!SimProcess::Available()) GTEST_SKIP() << "korvato-sim is not built";
    oldHook_ = SetMessageHook([this](QWidget*, const QString& text) { messages_ << text; });
    ASSERT_NE(printPort_.port(), 0);
    StartWithSim(false, {QStringLiteral("--print-port"), printPort_.text()},
                 "[Lua]\nPrintPort=" + printPort_.text().toLatin1() + "\n");
    out_ = Find<QPlainTextEdit>("MemoLuaOut");
    // As the user does: the listener first.
    Find<QCheckBox>("CheckBoxUDP777")->click();
    ASSERT_TRUE(Find<QCheckBox>("CheckBoxUDP777")->isChecked()) << out_->toPlainText().toStdString();
  }
  // The hook holds a pointer to this fixture, so the previous one is put back before the fixture
  // goes away.
  void TearDown() override { SetMessageHook(oldHook_); }

  QStringList Out() const { return out_->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
  // Compares whole lines, not parts of them, so the expected text must be the complete line.
  bool Shows(const QString& line, int timeoutMs = 5000) {
    return WaitUntil([&] { return Out().contains(line); }, timeoutMs);
  }
  void Click(const char* name) { QTest::mouseClick(Find<QPushButton>(name), Qt::LeftButton); }
  QByteArray Stored() const {
    QFile f(QDir(sim_.fsRoot()).filePath(QStringLiteral("user.lua")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  test::ReservedUdpPort printPort_;
  QPlainTextEdit* out_ = nullptr;
  QStringList messages_;
  MessageHook oldHook_;
};

// The program's first line gives row 3 its note and command. The download must store the bytes
// unchanged, CP936 text and CRLF included, fill row 3 from that line and empty row 1, which the
// file does not name.
TEST_F(LuaLiveTest, DownloadStoresTheProgramAndItsRowsRunIt) {
  const QByteArray program = ToCp936(
      QStringLiteral("--F03=测试SWD接口,test_swd()\r\nfunction test_swd()\r\n  print(\"SWD接口正常\")\r\nend\r\n"));
  const QString path = ConfigPath(QStringLiteral("demo.lua"));
  WriteConfigFile(QStringLiteral("demo.lua"), program);
  Find<QLineEdit>("EditLua1")->setText(QStringLiteral("test_gpio()"));
  Find<QLineEdit>("RichEditFileName")->setText(path);
  Click("ButtonDownLuaFile");
  ASSERT_TRUE(Shows(QStringLiteral("下载成功")));
  EXPECT_EQ(Stored(), program);
  EXPECT_EQ(Find<QLineEdit>("EditLuaNote3")->text(), QStringLiteral("测试SWD接口"));
  EXPECT_EQ(Find<QLineEdit>("EditLua3")->text(), QStringLiteral("test_swd()"));
  EXPECT_TRUE(Find<QLineEdit>("EditLua1")->text().isEmpty());
  EXPECT_TRUE(messages_.isEmpty());

  // The row's command calls what the stored program defined.
  Click("Button10");
  ASSERT_TRUE(Shows(QStringLiteral("SWD接口正常")));
  EXPECT_EQ(Out(), QStringList{QStringLiteral("SWD接口正常")});  // cleared first
}

TEST_F(LuaLiveTest, AnEditorsPrintsArriveLineByLine) {
  Find<QPlainTextEdit>("MemoLuaTemp1")->setPlainText(QStringLiteral("print(\"第一行\")\nprint('second', 2)"));
  Click("Button37");
  ASSERT_TRUE(WaitUntil([&] { return Out().size() >= 2; }));
  QTest::qWait(200);
  EXPECT_EQ(Out(), (QStringList{QStringLiteral("第一行"), QStringLiteral("second\t2")}));

  // An error is printed too, and an empty editor runs nothing at all.
  Find<QPlainTextEdit>("MemoLuaTemp2")->setPlainText(QStringLiteral("error('坏了', 0)"));
  // Level 0 in Lua's error adds no position to the message, so the printed line is exactly the
  // text.
  Click("Button63");
  ASSERT_TRUE(Shows(QStringLiteral("坏了")));
  Find<QPlainTextEdit>("MemoLuaTemp2")->clear();
  Click("Button63");
  // The empty text still goes out as one request, with total=0. The empty output then shows that
  // the old error line was cleared and nothing new printed.
  ASSERT_TRUE(WaitUntil([&] { return sim_.RequestLog().filter(QStringLiteral("kind=1 total=0")).size() == 1; }));
  QTest::qWait(200);
  EXPECT_TRUE(Out().isEmpty());
}

TEST_F(LuaLiveTest, ABurstOfPrintsIsShownWholeOrItsLossIsStated) {
  Find<QPlainTextEdit>("MemoLuaTemp1")->setPlainText(QStringLiteral("for i = 1, 1000 do print(i) end print('end')"));
  Click("Button37");
  ASSERT_TRUE(Shows(QStringLiteral("end"), 15000)) << Out().size();
  // Every number in order, each gap stated where it is ("… N datagrams lost").
  const QRegularExpression lost(QStringLiteral("^… 丢失(\\d+)个数据报$"));
  int expected = 1;
  int stated = 0;
  for (const QString& line : Out()) {
    if (const auto m = lost.match(line); m.hasMatch()) {
      stated += m.captured(1).toInt();
      continue;
    }
    if (line == QStringLiteral("end")) break;
    // toInt gives 0 for text that is not a number, so a stray line fails the check below, as a
    // repeated or late number does.
    const int n = line.toInt();
    ASSERT_GE(n, expected) << line.toStdString();
    expected = n + 1;
  }
  EXPECT_EQ(Out().filter(QRegularExpression(QStringLiteral("^\\d+$"))).size() + stated, 1000);
  EXPECT_EQ(app_->form1.findChild<LuaPage*>()->Listener().Lost(), quint64(stated));
}

TEST_F(LuaLiveTest, AFileOver64KChangesNeitherTheRowsNorTheInstrument) {
  Find<QLineEdit>("EditLua2")->setText(QStringLiteral("keep()"));
  // The first line would change row 2 if it were applied, so keep() staying there shows that the
  // file was refused as a whole. It has 12 + 70000 bytes, above the limit of 65536.
  WriteConfigFile(QStringLiteral("big.lua"), "--F02=x,y()\n" + QByteArray(70000, '-'));
  Find<QLineEdit>("RichEditFileName")->setText(ConfigPath(QStringLiteral("big.lua")));
  Click("ButtonDownLuaFile");
  EXPECT_EQ(messages_, QStringList{QStringLiteral("文件过大(>64K)")});
  QTest::qWait(300);
  EXPECT_EQ(Find<QLineEdit>("EditLua2")->text(), QStringLiteral("keep()"));
  EXPECT_TRUE(sim_.RequestLog().filter(QStringLiteral("fn=0x64")).isEmpty());
  EXPECT_TRUE(Stored().isEmpty());
}

TEST_F(LuaLiveTest, ClockAndProgrammerButtons) {
  app_->form1.findChild<SettingsPage*>()->SetClock([] { return QDateTime(QDate(2020, 9, 22), QTime(8, 5, 9)); });
  Click("Button27");
  Click("ButtonSetClock2");
  ASSERT_TRUE(Shows(QStringLiteral("写寄存器成功")));
  EXPECT_EQ(Out(), (QStringList{QStringLiteral("同步时钟"), QStringLiteral("写寄存器成功")}));
  // Six registers are read but only year, month, day and hour compared. From 08:05:09 the hour
  // stays 8 for nearly 55 minutes, while the seconds may already have moved.
  const auto clock = probe_->ReadRegisters(RTC_SET, 6);
  ASSERT_TRUE(clock);
  // The instrument's clock runs on from what was written.
  EXPECT_EQ(std::vector<uint16_t>(clock->begin(), clock->begin() + 4), (std::vector<uint16_t>{2020, 9, 22, 8}));

  app_->prog.showMinimized();
  Click("Button64");
  // Qt counts a minimized window as visible, so this check alone would not show that the button
  // restored it.
  EXPECT_TRUE(app_->prog.isVisible());
  EXPECT_FALSE(app_->prog.isMinimized());
}

}  // namespace
}  // namespace korvato::testing
