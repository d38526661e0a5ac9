// The settings page in the whole window against the simulated instrument:
// the search for several instruments, choosing one, changing its network
// parameters, the clock synchronisation, and the firmware upgrade over the
// pty. Broadcasts and requests stay on 127.0.0.0/8.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QUdpSocket>

#include "app_harness.h"
#include "link/frame.h"
#include "link/registers.h"
#include "panels/message_hook.h"
#include "panels/settings_page.h"

namespace korvato::testing {
namespace {

// Fixture for the settings page in the main window. Tests click the page's buttons, wait for its
// list, labels and memos to change, and then check the effect from outside the page, through the
// simulator's request log, the probe's own connection or the firmware file the simulator writes.
class SettingsLiveTest : public AppHarness {
 protected:
  void SetUp() override {
    if (!SimProcess::Available()) GTEST_SKIP() << "korvato-sim is not built";
  }
  SettingsPage* Page() { return Find<SettingsPage>(QStringLiteral("PageSettings")); }
  void Click(const char* name) { QTest::mouseClick(Find<QPushButton>(QString::fromLatin1(name)), Qt::LeftButton); }
  QString Memo(const char* name) { return Find<QPlainTextEdit>(QString::fromLatin1(name))->toPlainText(); }
  QListWidget* List() { return Find<QListWidget>(QStringLiteral("ListBox1")); }
  // The list takes mouse events on its viewport, and visualItemRect is in the viewport's
  // coordinates. The row must exist.
  void ClickRow(int row) {
    QListWidget* list = List();
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
  }
  // The list and the result label must agree on the count at the same moment, so a list still
  // being filled does not end the wait early.
  bool SearchLists(int count) {
    Click("Button2");
    return WaitUntil([&] {
      return List()->count() == count &&
             Find<QLabel>(QStringLiteral("LabelResult"))->text() == QStringLiteral("已扫描到: %1").arg(count);
    });
  }
  // An address that is not listed gives an empty string, so a caller can poll this while a new
  // search rebuilds the list.
  QString ListedLine(const char* mac) {
    for (int i = 0; i < List()->count(); ++i)
      if (List()->item(i)->text().contains(QString::fromLatin1(mac))) return List()->item(i)->text();
    return {};
  }
  // Brings the instrument into its boot loader with an image loaded, ready for the upgrade button.
  // An ASSERT here leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
  // as well.
  void UsbWithImage(const QStringList& simArgs, const QByteArray& image) {
    StartWithSim(true, simArgs);
    const QString path = dir_.filePath(QStringLiteral("firmware.bin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(image);
    f.close();
    // The chooser stands in for the file dialog. It holds a copy of the path because the page
    // keeps it after this function returns.
    Page()->SetFileChooser([path](QWidget*) { return path; });
    Click("Button105");
    ASSERT_EQ(Page()->firmwareImage(), image);
    ASSERT_TRUE(WaitUntil([&] { return app_->tcp.serialOpen(); }, 20000));
    Click("Button104");
    // A failed read gives an empty optional, which does not equal 1, so the wait simply goes on
    // until the boot loader answers.
    ASSERT_TRUE(WaitUntil([&] { return probe_->ReadRegister(UPG_PROBE) == 1; }, 20000)) << "no boot loader";
  }
  // i * 31 alone repeats every 256 bytes. Adding i / 977 makes later blocks differ: bytes 0, 1024
  // and 2048 are 0, 1 and 2, so a block that is repeated or out of place shows up.
  static QByteArray Pattern(int size) {
    QByteArray b(size, 0);
    for (int i = 0; i < size; ++i) b[i] = char(i * 31 + i / 977);
    return b;
  }
};

TEST_F(SettingsLiveTest, SearchListsThreeInstrumentsAndTheChosenOneGetsTheTraffic) {
  StartWithSim(false, {"--instruments", "3"});
  Page()->SetClock([] { return QDateTime(QDate(2020, 9, 22), QTime(8, 5, 9)); });
  auto* autoRead = Find<QCheckBox>(QStringLiteral("CheckBoxAutoReadWave"));
  // Switched on first, so that the search has something to switch off.
  autoRead->setChecked(true);
  ASSERT_TRUE(SearchLists(3));
  EXPECT_FALSE(autoRead->isChecked());
  EXPECT_TRUE(Memo("Memo1").startsWith(QStringLiteral("已关闭自动刷新波形，开始扫描\n开始自动搜索KORVATO...\n")));
  EXPECT_EQ(List()->currentRow(), 0);
  for (const char* ip : {"IP = 127.0.0.1,", "IP = 127.0.0.2,", "IP = 127.0.0.3,"})
    EXPECT_EQ(List()->findItems(QString::fromLatin1(ip), Qt::MatchContains).size(), 1) << ip;
  EXPECT_EQ(Find<QLineEdit>(QStringLiteral("EditIPAddr"))->text(), QStringLiteral("127.0.0.1"));

  // The second instrument is reached at its own address, where the
  // simulator serves it.
  const int row = List()->row(List()->findItems(QStringLiteral("IP = 127.0.0.2,"), Qt::MatchContains)[0]);
  // The row was looked up by address, so the test does not depend on the order in which the
  // instruments answered.
  ClickRow(row);
  EXPECT_EQ(Find<QLineEdit>(QStringLiteral("EditIPAddr"))->text(), QStringLiteral("127.0.0.2"));
  EXPECT_EQ(Find<QLineEdit>(QStringLiteral("EditMac"))->text(), QStringLiteral("02-4B-56-00-00-02"));
  Click("ButtonSetClock");
  // The line expected in the request log: instrument 2, a write of six registers (function 0x10)
  // from RTC_SET as four hex digits. The application's own UDP port is part of it, so traffic from
  // another client cannot match.
  const QString write = QStringLiteral(" @2 udp 127.0.0.1:%1 fn=0x10 start=0x%2 n=6 ")
                            .arg(app_->tcp.udpLocalPort())
                            .arg(QString::number(RTC_SET, 16).toUpper().rightJustified(4, QLatin1Char('0')));
  EXPECT_TRUE(WaitUntil([&] {
    for (const QString& line : sim_.RequestLog())
      if (line.contains(write)) return true;
    return false;
  })) << write.toStdString();
}

TEST_F(SettingsLiveTest, NetworkWriteChangesOnlyTheChosenInstrument) {
  StartWithSim(false, {"--instruments", "3"});
  ASSERT_TRUE(SearchLists(3));
  const QString first = ListedLine("02-4B-56-00-00-01"), second = ListedLine("02-4B-56-00-00-02");
  ClickRow(List()->row(List()->findItems(QStringLiteral("02-4B-56-00-00-03"), Qt::MatchContains)[0]));
  auto* ip = Find<QLineEdit>(QStringLiteral("EditLocalIP"));
  // Selects the old address so that the typed one replaces it.
  ip->selectAll();
  QTest::keyClicks(ip, QStringLiteral("127.0.0.9"));
  QStringList asked;
  // Answers yes in place of the dialog and keeps the question. The hook is put back right after
  // the click, so the question has to come during the click, and exactly once.
  const ConfirmHook oldConfirm = SetConfirmHook([&](QWidget*, const QString& text) {
    asked << text;
    return true;
  });
  Page()->SetResearchDelay(200);  // the broadcast has no answer on this page
  Click("Button1");
  SetConfirmHook(oldConfirm);
  EXPECT_EQ(asked.size(), 1);
  // The page searches again by itself and lists the instrument at its new
  // address.
  ASSERT_TRUE(WaitUntil([&] { return ListedLine("02-4B-56-00-00-03").contains(QStringLiteral("IP = 127.0.0.9,")); }));
  // The changed instrument may be listed before the other two, so the full count is awaited before
  // their lines are read.
  ASSERT_TRUE(WaitUntil([&] { return List()->count() == 3; }));
  EXPECT_TRUE(ListedLine("02-4B-56-00-00-03").contains(QStringLiteral("IP = 127.0.0.9,")))
      << ListedLine("02-4B-56-00-00-03").toStdString();
  // The others are as they were (apart from the time of day).
  const auto tail = [](const QString& line) { return line.mid(line.indexOf(QLatin1Char(','))); };
  EXPECT_EQ(tail(ListedLine("02-4B-56-00-00-01")), tail(first));
  EXPECT_EQ(tail(ListedLine("02-4B-56-00-00-02")), tail(second));
}

TEST_F(SettingsLiveTest, ClockSyncIsAcknowledgedInTheLuaOutput) {
  StartWithSim();
  Page()->SetClock([] { return QDateTime(QDate(2020, 9, 22), QTime(8, 5, 9)); });
  Click("ButtonSetClock");
  // The acknowledgement comes first, so that the probe does not read the registers before the
  // write has arrived.
  ASSERT_TRUE(WaitUntil([&] { return Memo("MemoLuaOut").contains(QStringLiteral("写寄存器成功")); }));
  EXPECT_TRUE(Memo("MemoLuaOut").contains(QStringLiteral("同步时钟\n写寄存器成功")));
  const auto clock = probe_->ReadRegisters(RTC_SET, 6);
  ASSERT_TRUE(clock);
  // Year, month, day, hour and minute must match exactly. The seconds are checked apart, since
  // they may have gone from 9 to 10 by now.
  EXPECT_EQ(std::vector<uint16_t>(clock->begin(), clock->begin() + 5), (std::vector<uint16_t>{2020, 9, 22, 8, 5}));
  EXPECT_LE((*clock)[5] - 9, 1);  // the instrument's clock runs on
}

TEST_F(SettingsLiveTest, UpgradeFromThePageOverThePty) {
  const QString out = dir_.filePath(QStringLiteral("fw.out"));
  // More than 65536 bytes, so an offset cut to 16 bits would spoil the copy. 70000 is 16 × 4375,
  // so power-of-two blocks above 16 bytes end with a short one.
  const QByteArray image = Pattern(70000);
  ASSERT_NO_FATAL_FAILURE(UsbWithImage({"--firmware-out", out}, image));
  Click("Button103");
  EXPECT_FALSE(Find<QPushButton>(QStringLiteral("Button101"))->isEnabled());
  ASSERT_TRUE(WaitUntil(
      [&] { return Find<QLabel>(QStringLiteral("LabelUpgrade"))->text() == QStringLiteral("5.升级成功，已复位"); },
      60000))
      << Find<QLabel>(QStringLiteral("LabelUpgrade"))->text().toStdString();
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), image);
  EXPECT_TRUE(Memo("Memo1").contains(QStringLiteral("4.程序传输完成")));
  // Waits, because the button may be released a little after the label shows success.
  EXPECT_TRUE(WaitUntil([&] { return Find<QPushButton>(QStringLiteral("Button101"))->isEnabled(); }));
}

TEST_F(SettingsLiveTest, StopUpgradeLeavesTheWorkerIdle) {
  // Paced at the wire rate, so that the 2 MB image is still going when the
  // stop comes.
  ASSERT_NO_FATAL_FAILURE(UsbWithImage({"--baud", "2000000"}, Pattern(2097152)));
  Click("Button103");
  // Progress on the label proves that records are flowing. At ten wire bits a byte, 2097152 bytes
  // at 2000000 baud take about 10.5 s, so there is time to stop midway.
  ASSERT_TRUE(WaitUntil(
      [&] { return Find<QLabel>(QStringLiteral("LabelUpgrade"))->text().startsWith(QStringLiteral("进度")); }, 20000));
  Click("ButtonStopUpgrade");
  EXPECT_TRUE(Memo("Memo1").contains(QStringLiteral("升级已终止\n")));
  // The message appears with the click, but the job may need longer to end, hence the wait.
  ASSERT_TRUE(WaitUntil([&] { return !app_->tcp.runningJob(); }));
  EXPECT_TRUE(WaitUntil([&] { return Find<QPushButton>(QStringLiteral("Button103"))->isEnabled(); }));
  // The worker takes other requests again, even while the reply to the
  // last record is still on the wire; the instrument is still in its boot
  // loader.
  std::optional<Completion> read;
  app_->tcp.Submit(Request::Read(UPG_PROBE, 1), Lane::Mailbox, [&](const Completion& c) { read = c; });
  // The callback writes to a local variable by reference, so the test has to stay here until the
  // answer is in.
  ASSERT_TRUE(WaitUntil([&] { return read.has_value(); }, 20000));
  EXPECT_EQ(read->outcome, Outcome::Answered);
  EXPECT_EQ(read->registers, std::vector<uint16_t>{1});
}

TEST_F(SettingsLiveTest, StartWithoutAnImageLeavesTheWorkerFree) {
  StartWithSim(true);
  ASSERT_TRUE(WaitUntil([&] { return app_->tcp.serialOpen(); }, 20000));
  Click("Button103");
  EXPECT_EQ(Find<QLabel>(QStringLiteral("LabelUpgrade"))->text(), QStringLiteral("请打开文件！"));
  // The refusal must not leave a job behind. The read that follows shows that an ordinary request
  // still gets its answer.
  EXPECT_FALSE(app_->tcp.runningJob());
  std::optional<Outcome> read;
  app_->tcp.Submit(Request::Read(RTC_SET, 6), Lane::Mailbox, [&](const Completion& c) { read = c.outcome; });
  ASSERT_TRUE(WaitUntil([&] { return read.has_value(); }, 20000));
  EXPECT_EQ(*read, Outcome::Answered);
}

}  // namespace
}  // namespace korvato::testing
