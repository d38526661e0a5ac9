// The settings page against the synchronous fake link: what each control
// sends, logs and shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "base/app_settings.h"
#include "link/frame.h"
#include "link/instrument_blocks.h"
#include "link/instrument_state.h"
#include "link/registers.h"
#include "panels/message_hook.h"
#include "panels/serial_port_dialog.h"
#include "panels/settings_page.h"
#include "tests/support/fake_link.h"

namespace korvato::testing {
namespace {

using Kind = test::FakeLink::Kind;

// Builds the search answer of a made-up instrument. The MAC and the IP end in n + 1 and the CPU id
// in n, so entries can be told apart: Entry(1) has 02-4B-56-00-00-02 and 127.0.0.2. The versions,
// ports, mask and gateway are the same for all n.
FoundDevice Entry(int n) {
  FoundDevice d;
  d.cpuId = {0x4B, 0x56, 0x53, 0x49, 0x4D, 0x30, 0x00, 0x31, 0x10, 0x00, 0x00, uint8_t(n)};
  d.hardVer = 0x0102;
  d.softVer = 0x0215;
  d.mac = {0x02, 0x4B, 0x56, 0x00, 0x00, uint8_t(n + 1)};
  d.ip = {127, 0, 0, uint8_t(n + 1)};
  d.mask = {255, 255, 255, 0};
  d.gateway = {127, 0, 0, 254};
  d.localPort = 30010;
  d.sysIp = {127, 0, 0, 1};
  d.sysPort = 30011;
  return d;
}

// Runs a real settings page against a fake link. A test clicks buttons by object name, then
// compares the requests the link recorded with the page's log, labels and messages. Answers come
// from the test itself, which emits link events or completes a request by its id, so no instrument
// or network is needed. The page is declared after the link and is therefore destroyed before it.
class SettingsPageTest : public ::testing::Test {
 protected:
  // Whatever would open a dialog, read the real time or reach the oscilloscope is replaced here,
  // before the page gets its link. The fixed time is the one expected in the list lines and in the
  // clock write.
  void SetUp() override {
    old_ = SetMessageHook([this](QWidget*, const QString& text) {
      messages_ << text;
      labelAtMessage_ = Find<QLabel>("LabelPort")->text();
    });
    page_.SetClock([] { return QDateTime(QDate(2020, 9, 22), QTime(8, 5, 9)); });
    // Stands for the oscilloscope's auto refresh: it switches the reading off and returns whether
    // it was on. The page logs the line about closing auto refresh only when it was.
    page_.SetAutoReadSwitch([this] {
      const bool was = autoRead_;
      autoRead_ = false;
      return was;
    });
    QObject::connect(&page_, &SettingsPage::luaOutputLine, [this](const QString& t) { luaOut_ << t; });
    oldConfirm_ = SetConfirmHook([this](QWidget*, const QString& text) {
      asked_ << text;
      return yes_;
    });
    // The search that follows a network write is normally put off. With no delay it still comes
    // through the event loop, so the test has to wait for it.
    page_.SetResearchDelay(0);
    page_.SetLink(&link_);
  }
  // The hooks outlive the fixture and their lambdas capture it. Left in place, a later message
  // would call into a destroyed object.
  void TearDown() override {
    SetMessageHook(old_);
    SetConfirmHook(oldConfirm_);
  }
  ConfirmHook oldConfirm_;
  QStringList asked_;
  // The answer given to each confirmation; asked_ keeps the questions.
  bool yes_ = true;

  // The expectation does not end the test, but it names the missing widget before a caller uses
  // the null pointer.
  template <typename W>
  W* Find(const char* name) {
    W* w = page_.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void Click(const char* button) { Find<QPushButton>(button)->click(); }
  // Skipping empty parts makes an empty memo an empty list, not a list of one empty string. A
  // blank log line is therefore not counted either.
  QStringList Log() {
    return Find<QPlainTextEdit>("Memo1")->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  // Indexes 0 and 1 allow a search and 2 is USB, which an upgrade needs. The page starts on an
  // interface that refuses to search.
  void Interface(int index) { Find<QComboBox>("ComboBoxCommPort")->setCurrentIndex(index); }
  // The search has to come first, because starting one empties the list. Afterwards the three
  // entries are listed and the first is chosen.
  void FindThree() {
    Interface(0);
    Click("Button2");
    for (int n = 0; n < 3; ++n) emit link_.linkEvent(DeviceFound{n, Entry(n)});
  }
  QString Text(const char* edit) { return Find<QLineEdit>(edit)->text(); }
  // Returns copies, so the result does not change when the page sends more.
  std::vector<test::FakeLink::Request> Requests(Kind kind) {
    std::vector<test::FakeLink::Request> out;
    for (const auto& r : link_.requests())
      if (r.kind == kind) out.push_back(r);
    return out;
  }

  MessageHook old_;
  QStringList messages_, luaOut_;
  QString labelAtMessage_;
  bool autoRead_ = false;
  test::FakeLink link_;
  SettingsPage page_;
};

TEST_F(SettingsPageTest, SearchOverUsbSendsNothingAndSaysWhy) {
  autoRead_ = true;
  Click("Button2");
  EXPECT_TRUE(link_.requests().empty());
  // The refused search still switches the auto refresh off, and the log tells of that first.
  EXPECT_FALSE(autoRead_);
  EXPECT_EQ(Log(), (QStringList{QStringLiteral("已关闭自动刷新波形，开始扫描"),
                                QStringLiteral("通信接口选择以太网或WiFi再开始扫描")}));
}

TEST_F(SettingsPageTest, FoundEntriesAreListedAndTheFirstIsShown) {
  Interface(1);
  Click("Button2");
  ASSERT_EQ(link_.requests().size(), 1u);
  EXPECT_EQ(link_.requests()[0].kind, Kind::Search);
  EXPECT_EQ(Log(), QStringList{QStringLiteral("开始自动搜索KORVATO...")});  // auto refresh was off
  for (int n = 0; n < 3; ++n) emit link_.linkEvent(DeviceFound{n, Entry(n)});

  auto* list = Find<QListWidget>("ListBox1");
  ASSERT_EQ(list->count(), 3);
  const QString second =
      QStringLiteral("08:05:09, MAC = 02-4B-56-00-00-02,IP = 127.0.0.2,HardVer = 0102,SoftVer = 0215");
  EXPECT_EQ(list->item(1)->text(), second);
  EXPECT_EQ(list->item(1)->toolTip(), second);
  // The first entry stays chosen while more arrive, so the fields do not jump during a search.
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(Find<QLabel>("LabelResult")->text(), QStringLiteral("已扫描到: 3"));
  EXPECT_EQ(Log().mid(3, 2), (QStringList{second, QStringLiteral("已扫描到: 2")}));
  const struct {
    const char* edit;
    const char* text;
  } first[] = {{"EditCpuID", "4B56 5349 4D30 0031 1000 0000"},
               {"EditMac", "02-4B-56-00-00-01"},
               {"EditHardVer", "0102"},
               {"EditSoftVer", "0215"},
               {"EditLocalIP", "127.0.0.1"},
               {"EditNetMask", "255.255.255.0"},
               {"EditGateWay", "127.0.0.254"},
               {"EditJkxPort", "30010"},
               {"EditSysIP", "127.0.0.1"},
               {"EditSysPort", "30011"},
               {"EditIPAddr", "127.0.0.1"}};
  for (const auto& f : first) EXPECT_EQ(Text(f.edit), QString::fromLatin1(f.text)) << f.edit;

  // Choosing another entry points the link at it.
  list->setCurrentRow(2);
  EXPECT_EQ(Text("EditMac"), QStringLiteral("02-4B-56-00-00-03"));
  EXPECT_EQ(Text("EditIPAddr"), QStringLiteral("127.0.0.3"));
  EXPECT_EQ(link_.instrumentAddress, QStringLiteral("127.0.0.3"));

  // "清屏" empties the list and the ten fields; the scan port stays.
  Click("Button3");
  EXPECT_EQ(list->count(), 0);
  for (const char* e : {"EditCpuID", "EditMac", "EditHardVer", "EditSoftVer", "EditLocalIP", "EditNetMask",
                        "EditGateWay", "EditJkxPort", "EditSysIP", "EditSysPort"})
    EXPECT_TRUE(Text(e).isEmpty()) << e;
  EXPECT_EQ(Text("EditScanPort"), QStringLiteral("30010"));
  EXPECT_EQ(Find<QLabel>("LabelResult")->text(), QStringLiteral("扫描结果"));  // no count of a list gone
}

TEST_F(SettingsPageTest, ANewSearchStartsTheListAfresh) {
  FindThree();
  autoRead_ = true;
  Click("Button2");
  // The list is emptied by the click itself, before anything has answered.
  EXPECT_EQ(Find<QListWidget>("ListBox1")->count(), 0);
  EXPECT_EQ(Log().mid(Log().size() - 2),
            (QStringList{QStringLiteral("已关闭自动刷新波形，开始扫描"), QStringLiteral("开始自动搜索KORVATO...")}));
  emit link_.linkEvent(DeviceFound{0, Entry(5)});
  EXPECT_EQ(Find<QListWidget>("ListBox1")->count(), 1);
  // The count starts again too: with the three old entries kept it would be 4.
  EXPECT_EQ(Find<QLabel>("LabelResult")->text(), QStringLiteral("已扫描到: 1"));
}

TEST_F(SettingsPageTest, NetworkWriteChecksThenBroadcastsToTheChosenMac) {
  Click("Button1");
  EXPECT_EQ(messages_, QStringList{QStringLiteral("请选择一个终端")});
  FindThree();
  Find<QListWidget>("ListBox1")->setCurrentRow(1);
  // Drops the search made by FindThree, so the request checks below see only what the write sends.
  link_.Clear();
  messages_.clear();
  // Each row spoils one field and names the message expected for it. The ports are tried just
  // outside their range, 99 and 65536; the edges 100 and 65535 are accepted further down.
  const struct {
    const char* edit;
    const char* text;
    const char* message;
  } refused[] = {
      {"EditLocalIP", "192.168.1.300", "本机IP地址格式错误"}, {"EditNetMask", "255.255.0", "子网掩码格式错误"},
      {"EditGateWay", "a.b.c.d", "网关地址格式错误"},         {"EditJkxPort", "99", "本机端口号格式错误"},
      {"EditJkxPort", "port", "本机端口号格式错误"},          {"EditSysIP", "-1", "管理系统IP地址格式错误"},
      {"EditSysPort", "65536", "管理系统端口号格式错误"}};
  for (const auto& c : refused) {
    auto* edit = Find<QLineEdit>(c.edit);
    const QString kept = edit->text();
    edit->setText(QString::fromLatin1(c.text));
    Click("Button1");
    // Putting the good text back keeps one field wrong at a time, so each click gives the message
    // of its own row.
    edit->setText(kept);
  }
  QStringList expected;
  for (const auto& c : refused) expected << QString::fromUtf8(c.message);
  EXPECT_EQ(messages_, expected);
  EXPECT_TRUE(link_.requests().empty());

  Find<QLineEdit>("EditLocalIP")->setText(QStringLiteral("127.0.0.9"));
  Find<QLineEdit>("EditJkxPort")->setText(QStringLiteral("100"));
  Find<QLineEdit>("EditSysPort")->setText(QStringLiteral("65535"));
  // Asked first: a no writes nothing.
  yes_ = false;
  Click("Button1");
  ASSERT_EQ(asked_.size(), 1);
  EXPECT_TRUE(asked_[0].contains(QStringLiteral("IP 127.0.0.9"))) << asked_[0].toStdString();
  EXPECT_TRUE(link_.requests().empty());
  yes_ = true;
  Click("Button1");
  ASSERT_EQ(link_.requests().size(), 1u);
  EXPECT_EQ(link_.requests()[0].kind, Kind::BroadcastWrite);
  EXPECT_EQ(link_.requests()[0].lane, Lane::InOrder);
  const std::vector<uint16_t> words{0x7F00, 0x0009, 0xFFFF, 0xFF00, 0x7F00, 0x00FE, 100, 0x7F00, 0x0001, 65535};
  // The frame carries the MAC of row 1, the chosen one, and not that of the first entry found.
  EXPECT_EQ(link_.frames()[0],
            frame::BroadcastWriteRegisters({0x02, 0x4B, 0x56, 0x00, 0x00, 0x02}, NET_LOCAL_IP, words));
  EXPECT_EQ(Find<QLabel>("LabelResult")->text(), QStringLiteral("---"));
  // The question went through the confirm hook and the write raised no message, so the count is
  // still that of the refusals.
  EXPECT_EQ(messages_.size(), qsizetype(std::size(refused)));
  // Then it searches again, to show the instrument at its new address.
  ASSERT_TRUE(QTest::qWaitFor([&] { return link_.requests().size() == 2; }, 20000));
  EXPECT_EQ(link_.requests()[1].kind, Kind::Search);
}

TEST_F(SettingsPageTest, ClockSyncWritesTheInjectedTimeAndReportsTheAcknowledgement) {
  std::optional<RequestId> held;
  // Returning no completion leaves the request open. The test can then look at the page while it
  // waits, and end the request by the id in held, which the second click replaces.
  link_.answer = [&](const test::FakeLink::Request& r) -> std::optional<Completion> {
    held = r.id;
    return std::nullopt;
  };
  Click("ButtonSetClock");
  // One frame carries all six values, year to second, so the clock is not set in parts.
  EXPECT_EQ(link_.frames(),
            (std::vector<Bytes>{frame::WriteRegisters(RTC_SET, std::vector<uint16_t>{2020, 9, 22, 8, 5, 9})}));
  EXPECT_EQ(link_.requests()[0].lane, Lane::Mailbox);
  // Nothing is reported before the instrument answers.
  EXPECT_EQ(luaOut_, QStringList{QStringLiteral("同步时钟")});
  ASSERT_TRUE(held);
  link_.Complete(*held, Outcome::Answered);
  EXPECT_EQ(luaOut_, (QStringList{QStringLiteral("同步时钟"), QStringLiteral("写寄存器成功")}));

  // An unanswered write is no success.
  luaOut_.clear();
  Click("ButtonSetClock");
  link_.Complete(*held, Outcome::TimedOut);
  // The line about the attempt appears, the one about success does not.
  EXPECT_EQ(luaOut_, QStringList{QStringLiteral("同步时钟")});
}

TEST_F(SettingsPageTest, UpgradeNeedsUsbAnOpenPortAndAnImage) {
  Interface(0);
  Click("Button103");
  Click("Button104");
  EXPECT_EQ(Log(), (QStringList{QStringLiteral("升级固件，需要选择USB通信接口"),
                                QStringLiteral("升级固件，需要选择USB通信接口")}));
  Interface(2);
  Click("Button103");
  // The interface is right now, so the next condition speaks: the port is still closed. Opening it
  // with Button101 then brings up the missing image.
  EXPECT_EQ(Find<QLabel>("LabelUpgrade")->text(), QStringLiteral("请打开串口"));
  Click("Button101");
  Click("Button103");
  // No image: the worker is never started, so it stays free.
  EXPECT_EQ(Find<QLabel>("LabelUpgrade")->text(), QStringLiteral("请打开文件！"));
  EXPECT_TRUE(link_.requests().empty());
  // In the boot loader the instrument is not read (the scope's reading goes
  // off, the window's watchdog asks the page) until "复位CPU".
  autoRead_ = true;
  // Marks the end of the log so far, so that the lines of the two clicks below can be compared
  // alone.
  const int before = int(Log().size());
  Click("Button104");
  EXPECT_TRUE(page_.instrumentInBoot());
  EXPECT_FALSE(autoRead_);
  Click("Button106");
  EXPECT_FALSE(page_.instrumentInBoot());
  EXPECT_EQ(Log().mid(before), (QStringList{QStringLiteral("仪器在Boot中：已关闭自动刷新波形，按“复位CPU”前不再读取仪器"),
                                            QStringLiteral("仪器已复位，恢复读取仪器")}));
  // Entering the boot loader writes 2 to SYS_CMD and the reset writes 1. These are all the frames
  // of the test, so the refused clicks sent none.
  EXPECT_EQ(link_.frames(), (std::vector<Bytes>{frame::WriteRegister(SYS_CMD, 2), frame::WriteRegister(SYS_CMD, 1)}));
}

TEST_F(SettingsPageTest, ImageOverTwoMegabytesIsRefused) {
  QTemporaryDir dir;
  const QString big = dir.filePath(QStringLiteral("big.bin")), fits = dir.filePath(QStringLiteral("fits.bin"));
  // 2097152 is 2 * 1024 * 1024: the limit itself still fits and one byte more does not.
  for (const auto& [path, size] : {std::pair{fits, 2097152}, std::pair{big, 2097153}}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, '\xFF'));
  }
  // Replaces the file dialog, so Button105 loads the given path without waiting for a user.
  page_.SetFileChooser([&](QWidget*) { return fits; });
  Click("Button105");
  EXPECT_EQ(page_.firmwareImage().size(), 2097152);
  EXPECT_TRUE(messages_.isEmpty());
  page_.SetFileChooser([&](QWidget*) { return big; });
  Click("Button105");
  EXPECT_EQ(messages_, QStringList{QStringLiteral("文件过大：big.bin（最大 2097152 字节）")});
  EXPECT_TRUE(page_.firmwareImage().isEmpty());  // and the earlier image is gone too
  // A file that cannot be read says so and keeps nothing.
  EXPECT_FALSE(page_.LoadFirmwareFile(dir.filePath(QStringLiteral("missing.bin"))));
  EXPECT_TRUE(Log().last().startsWith(QStringLiteral("文件打开失败"))) << Log().last().toStdString();
}

// A HEX or S-record text becomes the image it describes (gaps as erased
// flash) and the log says so; a binary is taken as it is; any other text is
// refused with a message and leaves no image.
TEST_F(SettingsPageTest, UpgradeFilesAreConvertedOrRefused) {
  QTemporaryDir dir;
  // The HEX text puts 01 at offset 0 and 04 at offset 3 above 0x08000000, so the image is 4 bytes
  // with FF in the gap. The last row has the checksum FF where FE, as in the first, would be
  // right. The binary rows give their length because the data starts with a zero byte, where a
  // plain C string would end.
  const struct {
    const char* name;
    QByteArray text, image;
    const char* shown;  // the log line, or the message
  } cases[] = {
      {"fw.hex", ":020000040800F2\n:0100000001FE\n:0100030004F8\n:00000001FF\n", QByteArray("\x01\xFF\xFF\x04"),
       "Intel HEX 文件已转换为二进制映像：4 字节，起始地址 0x08000000"},
      {"fw.s19", "S107000001020304EE\nS9030000FC\n", QByteArray("\x01\x02\x03\x04"),
       "S-record 文件已转换为二进制映像：4 字节，起始地址 0x00000000"},
      {"fw.bin", QByteArray("\x00\x10\x00\x20", 4), QByteArray("\x00\x10\x00\x20", 4), nullptr},
      {"notes.txt", "版本 1.2\n", {}, "notes.txt 是文本文件，不是固件映像：请选择二进制、Intel HEX 或 S-record 文件"},
      {"bad.hex", ":0100000001FF\n", {}, "固件文件 bad.hex 有误："},
  };
  for (const auto& c : cases) {
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.text);
    // Closed by hand because f lives until the end of the pass; bytes still in its buffer would be
    // missing when the page reads the file.
    f.close();
    messages_.clear();
    const QStringList logBefore = Log();
    EXPECT_EQ(page_.LoadFirmwareFile(path), !c.image.isEmpty()) << c.name;
    // The rows share one page, so the text file is refused while the image of fw.bin is loaded,
    // and that image has to go.
    EXPECT_EQ(page_.firmwareImage(), c.image) << c.name;
    const QString shown = QString::fromUtf8(c.shown ? c.shown : "");
    if (c.image.isEmpty()) {
      ASSERT_EQ(messages_.size(), 1) << c.name;
      // Only the start is compared, as the message for the bad HEX file goes on with the details.
      EXPECT_TRUE(messages_[0].startsWith(shown)) << messages_[0].toStdString();
    } else {
      EXPECT_TRUE(messages_.isEmpty()) << c.name;
      // The conversion, when there was one, then the file's name, size and CRC.
      const QStringList added = Log().mid(logBefore.size());
      ASSERT_EQ(added.size(), c.shown ? 2 : 1) << c.name;
      if (c.shown) {
        EXPECT_EQ(added.front(), shown) << c.name;
      }
      EXPECT_TRUE(added.back().startsWith(QStringLiteral("固件文件 ") + QString::fromLatin1(c.name)))
          << added.back().toStdString();
      if (!c.shown) {
        EXPECT_EQ(added.back(), QStringLiteral("固件文件 fw.bin，4 字节，CRC32 0x060C5CA4"));  // zlib's CRC
      }
    }
  }
}

TEST_F(SettingsPageTest, RunningUpgradeLocksWhatWouldDisturbIt) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("fw.bin"));
  {
    // The inner block closes the file before the page loads it.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1500, '\x11'));
  }
  ASSERT_TRUE(page_.LoadFirmwareFile(path));
  Click("Button101");
  std::optional<RequestId> job;
  // Leaves the upgrade unanswered, so the page stays in its running state until the test completes
  // the job. The id is taken again when the second upgrade starts.
  link_.answer = [&](const test::FakeLink::Request& r) -> std::optional<Completion> {
    if (r.kind == Kind::Upgrade) job = r.id;
    return std::nullopt;
  };
  Click("Button103");
  ASSERT_TRUE(job);
  ASSERT_EQ(Requests(Kind::Upgrade).size(), 1u);
  EXPECT_EQ(Requests(Kind::Upgrade)[0].image, QByteArray(1500, '\x11'));
  EXPECT_EQ(Requests(Kind::Upgrade)[0].name, path);
  // Everything here would use the link, change the interface or touch the port during the
  // transfer. Stop and the auto upgrade box stay usable.
  const char* locked[] = {"Button103", "Button104", "Button106", "ButtonSetClock", "Button2",
                          "Button1",   "Button92",  "Button101", "Button102"};
  for (const char* b : locked) EXPECT_FALSE(Find<QPushButton>(b)->isEnabled()) << b;
  EXPECT_FALSE(Find<QComboBox>("ComboBoxCommPort")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>("ButtonStopUpgrade")->isEnabled());
  EXPECT_TRUE(Find<QCheckBox>("CheckBoxAutoUpgrade")->isEnabled());

  // Its stages and progress show on this page.
  emit link_.linkEvent(JobStage{JobKind::Upgrade, JobStep::UpgradeSendingInfo});
  EXPECT_EQ(Find<QLabel>("LabelUpgrade")->text(), QStringLiteral("1.传送文件信息"));
  emit link_.linkEvent(JobProgress{JobKind::Upgrade, 512, 1500, 3200});
  // 512 of 1500 bytes is 34.1 %, shown as 34, and 3200 ms is shown as 3 seconds.
  EXPECT_EQ(Find<QLabel>("LabelUpgrade")->text(), QStringLiteral("进度：34%"));
  EXPECT_EQ(Find<QLabel>("LabelUPDTime")->text(), QStringLiteral("耗时：3秒"));

  // A stop says so, and how to leave the boot loader it leaves behind.
  Click("ButtonStopUpgrade");
  EXPECT_EQ(link_.stops, 1);
  const QStringList log = Log();
  ASSERT_GE(log.size(), 3);
  EXPECT_EQ(log[log.size() - 3], QStringLiteral("升级已终止"));
  EXPECT_TRUE(log[log.size() - 2].contains(QStringLiteral("复位CPU"))) << log[log.size() - 2].toStdString();
  EXPECT_EQ(log.last(), QStringLiteral("仪器在Boot中：按“复位CPU”前不再读取仪器"));
  EXPECT_TRUE(page_.instrumentInBoot());
  link_.Complete(*job, Outcome::Cancelled);
  // The cancelled completion ends the job but not the boot state: the controls are free again,
  // while the instrument still waits for its reset.
  EXPECT_TRUE(page_.instrumentInBoot());
  for (const char* b : locked) EXPECT_TRUE(Find<QPushButton>(b)->isEnabled()) << b;
  EXPECT_TRUE(Find<QComboBox>("ComboBoxCommPort")->isEnabled());
  // With nothing running a stop says nothing.
  const int lines = int(Log().size());
  Click("ButtonStopUpgrade");
  EXPECT_EQ(int(Log().size()), lines);
  EXPECT_EQ(link_.stops, 1);
  // An upgrade that ends well restarts the instrument into its firmware.
  Click("Button103");
  // A finished upgrade clears the boot state without Button106, unlike the stopped one.
  link_.Complete(*job, Outcome::Answered);
  EXPECT_FALSE(page_.instrumentInBoot());
}

TEST_F(SettingsPageTest, SerialFailureIsShownBeforeTheLineChanges) {
  page_.SetSerialPortName(QStringLiteral("/dev/ttyACM0"));
  const QString closed = QStringLiteral("当前串口已关闭:/dev/ttyACM0 波特率: 2000000   奇偶校验: 无校验");
  EXPECT_EQ(Find<QLabel>("LabelPort")->text(), closed);
  // Makes the fake link refuse to open the port until the failure is reset further down.
  link_.openFailure = SerialFailure{QStringLiteral("/dev/ttyACM0"), true, SerialFailure::Kind::Permission,
                                    QStringLiteral("Permission denied")};
  Click("Button101");
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].startsWith(QStringLiteral("无法打开串口 /dev/ttyACM0：Permission denied")));
  // The line changes with the port's real state and not with the click, so after a failed opening
  // it still says closed.
  EXPECT_EQ(Find<QLabel>("LabelPort")->text(), closed);
  // A failure nobody asked for (the watchdog's reopening) stays quiet.
  link_.OpenSerial(QStringLiteral("/dev/ttyACM0"));
  // Still the one message from the click: the failure is set as before, but this opening did not
  // come from the button.
  EXPECT_EQ(messages_.size(), 1);
  link_.openFailure.reset();
  Click("Button101");
  EXPECT_EQ(Find<QLabel>("LabelPort")->text(),
            QStringLiteral("当前串口已打开:/dev/ttyACM0 波特率: 2000000   奇偶校验: 无校验"));

  // Too narrow for the line: it breaks between its fields, never inside
  // one, and never below the widest field.
  auto* label = Find<QLabel>("LabelPort");
  const QFontMetrics m = label->fontMetrics();
  const int line = m.lineSpacing();
  // At a width of 10000 the text takes one line, so what remains of the height is the label's
  // margin. The same amount is added to the text widths below.
  const int frame = label->heightForWidth(10000) - line;
  EXPECT_EQ(label->heightForWidth(m.horizontalAdvance(label->text()) + frame), line + frame);
  // Just wide enough for the first two fields, so the parity moves to a second line.
  EXPECT_EQ(label->heightForWidth(m.horizontalAdvance(QStringLiteral("当前串口已打开:/dev/ttyACM0 波特率: 2000000")) + frame),
            2 * line + frame);
  EXPECT_EQ(label->minimumSizeHint().width(), m.horizontalAdvance(QStringLiteral("当前串口已打开:/dev/ttyACM0")) + frame);
  // At the width of the widest field, the port, each of the three fields has its own line.
  EXPECT_EQ(label->heightForWidth(label->minimumSizeHint().width()), 3 * line + frame);
}

TEST_F(SettingsPageTest, SerialChoiceIsAppliedAndSaved) {
  AppSettings s;
  s.main.SerialPortNo = 4;
  page_.LoadSettings(s);
  Click("Button101");
  EXPECT_EQ(link_.serialPort, SerialPortNameFor(4));
  // The open port takes the new choice at once.
  page_.ApplySerialChoice({QStringLiteral("/dev/ttyACM2"), {115200, SerialParity::Odd}});
  // The choice is made while the port is open, so the link is already on the new port and format
  // without another click.
  EXPECT_EQ(link_.serialPort, QStringLiteral("/dev/ttyACM2"));
  EXPECT_EQ(link_.serialFormat, (SerialFormat{115200, SerialParity::Odd}));
  EXPECT_EQ(Find<QLabel>("LabelPort")->text(),
            QStringLiteral("当前串口已打开:/dev/ttyACM2 波特率: 115200   奇偶校验: 奇校验"));
  page_.SaveSettings(s);
  EXPECT_EQ(s.serialPortName, QStringLiteral("/dev/ttyACM2"));
  // The saved number is one more than the digit in the path: ttyACM2 gives 3.
  EXPECT_EQ(s.main.SerialPortNo, 3);
  // A path with no number keeps the number.
  page_.ApplySerialChoice({QStringLiteral("/tmp/korvato-tty"), {}});
  page_.SaveSettings(s);
  EXPECT_EQ(s.serialPortName, QStringLiteral("/tmp/korvato-tty"));
  // The path is kept under its own name; the number is still the 3 from ttyACM2.
  EXPECT_EQ(s.main.SerialPortNo, 3);
}

TEST_F(SettingsPageTest, SerialDialogTakesATypedPathAndRefusesABadRate) {
  SerialPortDialog d({QStringLiteral("/dev/ttyACM0"), {}});
  auto* port = d.findChild<QComboBox*>(QStringLiteral("ComboBoxSerialPort"));
  auto* baud = d.findChild<QComboBox*>(QStringLiteral("ComboBoxBaudRate"));
  auto* parity = d.findChild<QComboBox*>(QStringLiteral("ComboBoxParity"));
  EXPECT_EQ(port->currentText(), QStringLiteral("/dev/ttyACM0"));  // kept although not listed
  EXPECT_EQ(baud->currentText(), QStringLiteral("2000000"));
  // The spaces around the path are trimmed when the dialog is accepted.
  port->setEditText(QStringLiteral(" /tmp/sim-tty "));
  baud->setEditText(QStringLiteral("fast"));
  d.accept();
  // Rejected is also the result of a dialog not yet accepted: the bad rate stops accept(), and the
  // error label says why.
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("LabelSerialError"))->text(), QStringLiteral("波特率格式错误"));
  baud->setEditText(QStringLiteral("115200"));
  parity->setCurrentIndex(2);
  d.accept();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.choice().port, QStringLiteral("/tmp/sim-tty"));
  // Parity index 2 is even.
  EXPECT_EQ(d.choice().format, (SerialFormat{115200, SerialParity::Even}));

  // "设置串口" runs it and applies what it gives.
  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<SerialPortDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    dlg->findChild<QComboBox*>(QStringLiteral("ComboBoxSerialPort"))->setEditText(QStringLiteral("/tmp/other"));
    dlg->findChild<QPushButton*>(QStringLiteral("ButtonSerialOk"))->click();
  });
  Click("Button92");
  EXPECT_EQ(page_.serialPortName(), QStringLiteral("/tmp/other"));
  // The port was not open, so the new choice changes only the name in the line and does not open
  // it.
  EXPECT_TRUE(Find<QLabel>("LabelPort")->text().startsWith(QStringLiteral("当前串口已关闭:/tmp/other")));
}

TEST_F(SettingsPageTest, EveryControlHasAnAccessibleName) {
  for (QWidget* w : page_.findChildren<QWidget*>()) {
    // Picks the kinds of widget a user operates: buttons, line edits, combo boxes, lists and the
    // log. Labels and plain containers are passed over.
    if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w) &&
        !qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QPlainTextEdit*>(w))
      continue;
    // Qt builds some controls from inner widgets, unnamed or with names starting with qt_, and
    // these are skipped. A control of the page is therefore checked only if it has an object name.
    if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))) continue;  // parts of others
    EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
  }
  // The loop accepts any text that is not empty, so two names are compared in full.
  EXPECT_EQ(Find<QLineEdit>("EditJkxPort")->accessibleName(), QStringLiteral("本机端口号"));
  EXPECT_EQ(Find<QPushButton>("Button103")->accessibleName(), QStringLiteral("3.开始下载"));
}

}  // namespace
}  // namespace korvato::testing
