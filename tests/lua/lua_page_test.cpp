// The Lua page against the synchronous fake link: what each button hands to
// the link, what the output box shows, and the print listener on a real
// loopback socket.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include "base/app_settings.h"
#include "base/cp936.h"
#include "link/frame.h"
#include "lua/lua_page.h"
#include "lua/output_view.h"
#include "lua/page_texts.h"
#include "panels/data_label.h"
#include "panels/message_hook.h"
#include "tests/support/fake_link.h"
#include "tests/support/free_port.h"

namespace korvato::testing {
namespace {

using test::FakeLink;

// Puts a LuaPage on the fake link and reaches its widgets by object name, so those names are part
// of what the tests rely on. Message boxes end up in `messages` and the open dialog is replaced by
// `dialogAnswer`, so nothing waits for a user.
class LuaPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook captures this fixture, so TearDown must put the old one back before the fixture is
    // gone.
    oldHook_ = SetMessageHook([this](QWidget*, const QString& text) { messages << text; });
    link.SetInstrumentAddress(QStringLiteral("127.0.0.1"));
    page.SetLink(&link);
    // Reads `dialogAnswer` at the moment of the call, so a test sets it just before the click. An
    // empty answer stands for a cancelled dialog.
    page.SetOpenDialog([this](QWidget*) { return dialogAnswer; });
    page.show();
  }
  void TearDown() override { SetMessageHook(oldHook_); }

  template <typename W = QWidget>
  W* Find(const char* name) {
    W* w = page.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // The row number is appended without padding, so stem "EditLua" and row 3 give "EditLua3".
  // findChild compares whole names, so row 1 does not match row 16.
  QLineEdit* Edit(const char* stem, int row) {
    return page.findChild<QLineEdit*>(QString::fromLatin1(stem) + QString::number(row));
  }
  // mouseClick delivers press and release before it returns, so the effects of the click can be
  // checked on the next line.
  void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }
  QStringList Out() {
    const QString text = Find<QPlainTextEdit>("MemoLuaOut")->toPlainText();
    // Splitting an empty text would give one empty string, so an empty box is turned into an empty
    // list. A box holding just one empty line reads the same way.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
  }
  QString WriteFile(const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // The file is flushed and closed when `f` leaves scope, before the caller uses the path. The
    // file itself lasts as long as `dir`.
    return f.fileName();
  }
  std::vector<FakeLink::Request> Requests(FakeLink::Kind kind) const {
    std::vector<FakeLink::Request> out;
    for (const auto& r : link.requests())
      if (r.kind == kind) out.push_back(r);
    return out;
  }
  // The print port moved to a free one, as a setting.
  quint16 UseFreePrintPort() {
    // Loads default settings with only the port changed, so other values on the page are reset as
    // well. Call it before filling in anything that has to stay.
    AppSettings s;
    s.printPort = printPort_.port();
    page.LoadSettings(s);
    return quint16(s.printPort);
  }
  // Uses click() because a simulated mouse press in the middle of a wide check box can land
  // outside the part that reacts.
  void ClickListener() { Find<QCheckBox>("CheckBoxUDP777")->click(); }

  test::ReservedUdpPort printPort_;
  // Declared before `page`, which is given a pointer to it, so that the page is destroyed while
  // the link still exists.
  FakeLink link;
  LuaPage page;
  QTemporaryDir dir;
  QString dialogAnswer;
  QStringList messages;
  MessageHook oldHook_;
};

// A file in code page 936 whose third line starts with the row-3 marker.
const QByteArray kMarkedFile = ToCp936(QStringLiteral(
    "-- 演示\r\nfunction test_swd() print('swd') end\r\n--F03=测试SWD接口,test_swd()\r\n--F16=no command\r\n"));

TEST_F(LuaPageTest, DownloadFillsTheRowsFromTheMarkersAndStoresTheFile) {
  // Row 3 has a marker in both files and must be overwritten; rows 1 and 9 have none and must end
  // up empty.
  for (int row : {1, 3, 9}) {
    Edit("EditLuaNote", row)->setText(QStringLiteral("old"));
    Edit("EditLua", row)->setText(QStringLiteral("old()"));
  }
  const QString utf8Path =
      WriteFile(QStringLiteral("utf8.lua"), QStringLiteral("--F03=测试SWD接口,test_swd()\n").toUtf8());
  // The first file is in code page 936 with CRLF line ends, the second in UTF-8 with LF. Both must
  // fill row 3 with the same text, so the page has to cope with either encoding.
  for (const QString& path : {WriteFile(QStringLiteral("演示.lua"), kMarkedFile), utf8Path}) {
    // Drops the previous pass's request, so that exactly one image is expected each time.
    link.Clear();
    Find<QLineEdit>("RichEditFileName")->setText(path);
    Click("ButtonDownLuaFile");
    EXPECT_EQ(Edit("EditLuaNote", 3)->text(), QStringLiteral("测试SWD接口")) << path.toStdString();
    EXPECT_EQ(Edit("EditLua", 3)->text(), QStringLiteral("test_swd()"));
    for (int row : {1, 2, 9, 15}) {
      EXPECT_TRUE(Edit("EditLuaNote", row)->text().isEmpty()) << row;
      EXPECT_TRUE(Edit("EditLua", row)->text().isEmpty()) << row;
    }
    const auto images = Requests(FakeLink::Kind::LuaImage);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].reg, kBlockStoreLua);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(images[0].image, f.readAll());  // the file as it is
    // Only the file in code page 936 contains the F16 marker.
    if (path != utf8Path) {
      // A marker without a comma is a note alone.
      EXPECT_EQ(Edit("EditLuaNote", 16)->text(), QStringLiteral("no command"));
      EXPECT_TRUE(Edit("EditLua", 16)->text().isEmpty());
    }
  }
  EXPECT_TRUE(messages.isEmpty());

  JobFinished done;
  done.kind = JobKind::LuaImage;
  done.imageKind = kBlockStoreLua;
  // `result` is still at its default here, which the page reports as a success; the same event
  // with TimedOut gives the failure line. The two lines are the whole box, so the downloads above
  // wrote nothing to it themselves.
  emit link.linkEvent(done);
  done.result = JobResult::TimedOut;
  emit link.linkEvent(done);
  EXPECT_EQ(Out(), (QStringList{QStringLiteral("下载成功"), QStringLiteral("通信超时，下载失败")}));
}

TEST_F(LuaPageTest, RefusedFilesChangeNothing) {
  Edit("EditLua", 3)->setText(QStringLiteral("keep()"));
  const struct {
    QString path;
    const char* message;
  } cases[] = {
      {WriteFile(QStringLiteral("big.lua"), QByteArray(70000, '-')), "文件过大(>64K)"},
      {dir.filePath(QStringLiteral("missing.lua")), "文件打开失败"},
      {QStringLiteral("---"), "文件打开失败"},  // the path box as it starts
      {dir.path(), "文件打开失败"},
  };
  for (const auto& c : cases) {
    // Cleared in each pass, so every refused path has to bring exactly one message of its own.
    messages.clear();
    Find<QLineEdit>("RichEditFileName")->setText(c.path);
    Click("ButtonDownLuaFile");
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message)}) << c.path.toStdString();
  }
  // The old command survives, so rows may be cleared only after the file has been opened and its
  // size accepted.
  EXPECT_EQ(Edit("EditLua", 3)->text(), QStringLiteral("keep()"));
  EXPECT_TRUE(link.requests().empty());

  // 65 536 bytes still fit the image.
  Find<QLineEdit>("RichEditFileName")->setText(WriteFile(QStringLiteral("64k.lua"), QByteArray(65536, '-')));
  Click("ButtonDownLuaFile");
  // The limit is inclusive: 65536 bytes are sent, while the 70000 above were refused.
  ASSERT_EQ(Requests(FakeLink::Kind::LuaImage).size(), 1u);
  EXPECT_EQ(Requests(FakeLink::Kind::LuaImage)[0].image.size(), 65536);
}

TEST_F(LuaPageTest, OpenTakesFilesUpTo32K) {
  auto* path = Find<QLineEdit>("RichEditFileName");
  auto* memo = Find<QPlainTextEdit>("MemoLua");
  EXPECT_TRUE(memo->isHidden());
  EXPECT_EQ(path->text(), QStringLiteral("---"));

  dialogAnswer.clear();  // cancelled
  Click("Button32");
  EXPECT_EQ(path->text(), QStringLiteral("---"));

  // One byte more than 32768. Opening has half the limit of the download, and a refused file
  // leaves the path box as it was.
  dialogAnswer = WriteFile(QStringLiteral("big.lua"), QByteArray(32769, '-'));
  Click("Button32");
  EXPECT_EQ(messages, QStringList{QStringLiteral("文件过大(>32K)")});
  EXPECT_EQ(path->text(), QStringLiteral("---"));

  dialogAnswer = WriteFile(QStringLiteral("ok.lua"), kMarkedFile);
  Click("Button32");
  EXPECT_EQ(path->text(), dialogAnswer);
  // The file is in code page 936, so finding the Chinese text here shows that it was decoded for
  // the editor.
  EXPECT_TRUE(memo->toPlainText().contains(QStringLiteral("--F03=测试SWD接口,test_swd()")));
  // Opening fills no rows and sends nothing.
  EXPECT_NE(Edit("EditLua", 3)->text(), QStringLiteral("test_swd()"));
  EXPECT_TRUE(link.requests().empty());
}

TEST_F(LuaPageTest, EditorsRunTheirTextInCodePage936) {
  page.AddOutputLine(QStringLiteral("old"));
  Find<QPlainTextEdit>("MemoLuaTemp1")->setPlainText(QStringLiteral("print(\"温度\")\nprint(2)"));
  Click("Button37");
  // The earlier "old" is gone because the run clears the box first.
  EXPECT_TRUE(Out().isEmpty());  // "执行前清屏" is checked at first
  Find<QCheckBox>("CheckBoxClearBeforeRun")->setChecked(false);
  page.AddOutputLine(QStringLiteral("kept"));
  Click("Button63");  // the second editor is empty
  // With the option off, the earlier line stays.
  EXPECT_EQ(Out(), QStringList{QStringLiteral("kept")});

  const auto images = Requests(FakeLink::Kind::LuaImage);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].reg, kBlockRunLua);
  // The editor's line break goes out as a plain LF, with no CR added.
  EXPECT_EQ(images[0].image, ToCp936(QStringLiteral("print(\"温度\")\nprint(2)")));
  EXPECT_EQ(images[1].reg, kBlockRunLua);
  // An empty editor still posts a run, with an empty image.
  EXPECT_TRUE(images[1].image.isEmpty());

  // A run timing out says so; one that another post replaced too.
  JobFinished lost;
  lost.kind = JobKind::LuaImage;
  lost.imageKind = kBlockRunLua;
  lost.result = JobResult::TimedOut;
  emit link.linkEvent(lost);
  // From here on the fake completes requests as Replaced, so the next click takes the path for an
  // image that was not sent.
  link.answer = [](const FakeLink::Request&) {
    Completion c;
    c.outcome = Outcome::Replaced;
    return c;
  };
  Click("Button63");
  EXPECT_EQ(Out(),
            (QStringList{QStringLiteral("kept"), QStringLiteral("通信超时，下载失败"), LuaPageText::ImageNotSent()}));
}

TEST_F(LuaPageTest, CommandRowsGoOutAtOnceInCodePage936) {
  const QString line = QStringLiteral("print(\"测试\")");
  Edit("EditLua", 3)->setText(line);
  Click("Button10");
  const QByteArray text = ToCp936(line);
  ASSERT_EQ(link.frames().size(), 1u);
  // Compares the whole frame rather than the text alone. The span only points into `text`, which
  // is why the encoded bytes are kept in a variable.
  EXPECT_EQ(link.frames()[0],
            frame::LuaCommand(std::span(reinterpret_cast<const uint8_t*>(text.constData()), size_t(text.size()))));
  EXPECT_EQ(link.requests()[0].kind, FakeLink::Kind::LuaText);
  EXPECT_EQ(link.requests()[0].lane, Lane::InOrder);

  // Each row's own button sends its own row.
  const char* buttons[] = {"Button8",  "ButtonDoLua2", "Button10", "Button11", "Button12", "Button13",
                           "Button25", "Button26",     "Button28", "Button33", "Button35", "Button36",
                           "Button38", "Button39",     "Button40", "Button41"};
  for (int row = 1; row <= LuaPage::kRows; ++row) {
    Edit("EditLua", row)->setText(QStringLiteral("f%1()").arg(row));
    // Clears the frames of the previous row, so that a click which also sent a neighbouring row
    // would show up in the count.
    link.Clear();
    Click(buttons[row - 1]);
    const QByteArray want = QStringLiteral("f%1()").arg(row).toLatin1();
    ASSERT_EQ(link.frames().size(), 1u) << row;
    EXPECT_EQ(link.frames()[0],
              frame::LuaCommand(std::span(reinterpret_cast<const uint8_t*>(want.constData()), size_t(want.size()))))
        << row;
  }

  // 2032 bytes go, 2033 do not and the box says so; a Chinese character
  // counts two bytes.
  link.Clear();
  Edit("EditLua", 16)->setText(QString(2032, QLatin1Char('x')));
  Click("Button41");
  EXPECT_EQ(link.frames().size(), 1u);
  // 1016 characters of two bytes plus one 'x' make 2032 + 1 = 2033 bytes, although the text has
  // only 1017 characters. The limit therefore has to be checked after encoding.
  Edit("EditLua", 16)->setText(QString(1016, QChar(0x6D4B)) + QLatin1Char('x'));
  Click("Button41");
  // Still the one frame from the command of 2032 bytes.
  EXPECT_EQ(link.frames().size(), 1u);
  EXPECT_EQ(Out(), QStringList{LuaPageText::CommandTooLong(2033, 2032)});
}

TEST_F(LuaPageTest, CommandOutcomesThatAreNoAnswer) {
  Find<QCheckBox>("CheckBoxClearBeforeRun")->setChecked(false);
  const struct {
    Outcome outcome;
    QString line;
  } cases[] = {
      {Outcome::Answered, QString()},
      {Outcome::Exception, QStringLiteral("执行异常 0xE5")},
      {Outcome::TimedOut, LuaPageText::CommandUnanswered()},
      {Outcome::LinkDown, LuaPageText::CommandUnanswered()},
      {Outcome::Cancelled, LuaPageText::CommandNotSent()},
  };
  for (const auto& c : cases) {
    // Empties the output box, so that each outcome is judged by its own line alone.
    Click("Button27");
    // Set before the click, because the fake link completes the request while the click is being
    // handled.
    link.answer = [&](const FakeLink::Request&) {
      Completion done;
      done.outcome = c.outcome;
      return done;
    };
    Click("Button8");
    EXPECT_EQ(Out(), c.line.isEmpty() ? QStringList() : QStringList{c.line}) << int(c.outcome);
  }
}

TEST_F(LuaPageTest, SerialPrintsAndOwnLinesShareTheBox) {
  // The event carries raw bytes in code page 936, and the page has to decode them before they
  // reach the box.
  emit link.linkEvent(PrintLine{ToCp936(QStringLiteral("串口 1")).toStdString()});
  page.AddOutputLine(QStringLiteral("own"));
  // A print without text still takes up a line of its own.
  emit link.linkEvent(PrintLine{});
  EXPECT_EQ(Out(), (QStringList{QStringLiteral("串口 1"), QStringLiteral("own"), QString()}));
  Click("Button27");
  EXPECT_TRUE(Out().isEmpty());

  auto* out = Find<QPlainTextEdit>("MemoLuaOut");
  auto* wrap = Find<QCheckBox>("CheckBoxLuaWordWrap");
  // Wrapping is on when the page starts.
  EXPECT_EQ(out->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  wrap->setChecked(false);
  EXPECT_EQ(out->lineWrapMode(), QPlainTextEdit::NoWrap);

  // Time stamps on the lines that begin once the box is ticked.
  Find<QCheckBox>("CheckBoxLuaTimeStamp")->setChecked(true);
  emit link.linkEvent(PrintLine{ToCp936(QStringLiteral("串口 2")).toStdString()});
  // Unticking affects lines that begin later; the stamp already written stays.
  Find<QCheckBox>("CheckBoxLuaTimeStamp")->setChecked(false);
  page.AddOutputLine(QStringLiteral("own"));
  ASSERT_EQ(Out().size(), 2);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d 串口 2$")).match(Out()[0]).hasMatch())
      << Out()[0].toStdString();
  EXPECT_EQ(Out()[1], QStringLiteral("own"));
}

// What the box cannot keep is counted where the user reads: a print past
// the receive buffer, the oldest lines past the box's cap. A stamp belongs
// to the line it began with, also when an own line goes before an open one.
TEST(LuaOutputViewTest, StampsAndLostLines) {
  QPlainTextEdit box;
  LuaOutputView view(&box);
  const auto lines = [&] { return box.toPlainText().split(QLatin1Char('\n')); };
  int tick = 0;
  // The counter shows when a stamp was taken. "ab" opens a line and takes t0, "own" takes t1 and
  // goes in front of the open line, "cd" continues that line without a new stamp, and "x" takes
  // t2.
  view.SetStamp([&] { return QStringLiteral("t%1 ").arg(tick++); });
  view.Receive("ab");
  view.AddLine(QStringLiteral("own"));
  view.Receive("cd\r\n");
  view.AddLine(QStringLiteral("x"));
  EXPECT_EQ(lines(), (QStringList{"t1 own", "t0 abcd", "t2 x"}));

  // An empty function turns the stamps off.
  view.SetStamp({});
  view.Clear();
  // The loop includes its upper bound, so it adds 20001 lines, one more than the box keeps.
  // Trimming removes 2001 at once, the numbers 0 to 2000, and leaves 18000 below the notice.
  for (int i = 0; i <= kOutputBoxLines; ++i) view.AddLine(QString::number(i));
  EXPECT_EQ(view.TrimmedLines(), 2001);
  EXPECT_EQ(lines().first(), QStringLiteral("… 较早的2001行已删除（输出框最多保留20000行）"));
  EXPECT_EQ(lines()[1], QStringLiteral("2001"));
  EXPECT_EQ(lines().last(), QString::number(kOutputBoxLines));
  // The notice counts as a line: 18001 + 2000 = 20001 goes over the cap again, another 2000 are
  // removed and the total reaches 4001.
  for (int i = 0; i < 2000; ++i) view.AddLine(QStringLiteral("more"));
  EXPECT_EQ(view.TrimmedLines(), 4001);
  EXPECT_EQ(lines()[1], QStringLiteral("4001"));
  EXPECT_LE(lines().size(), kOutputBoxLines);
  view.Clear();
  EXPECT_EQ(view.TrimmedLines(), 0);
  // 5000 characters and the CRLF make 5002 bytes; less the 4096 of the receive buffer, that leaves
  // 906 lost.
  view.Receive(QByteArray(5000, 'a') + "\r\n");
  // The line end was among the bytes lost: the line stays open below.
  EXPECT_EQ(lines().first(), QStringLiteral("… 丢失906字节（一次打印超过接收缓冲区的4096字节）"));
  EXPECT_EQ(lines().size(), 2);
}

TEST_F(LuaPageTest, ListenerShowsTheChosenInstrumentsPrintsOnly) {
  const quint16 port = UseFreePrintPort();
  auto* box = Find<QCheckBox>("CheckBoxUDP777");
  EXPECT_EQ(box->text(), QStringLiteral("打开 UDP 监听端口%1").arg(port));
  EXPECT_FALSE(box->isChecked());  // closed at start-up
  ClickListener();
  ASSERT_TRUE(box->isChecked());
  ASSERT_TRUE(page.Listener().IsListening());
  EXPECT_EQ(Out(), QStringList{QStringLiteral("UDP %1监听端口已打开").arg(port)});
  Click("Button27");

  QUdpSocket instrument, stranger;
  ASSERT_TRUE(instrument.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
  ASSERT_TRUE(stranger.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
  auto send = [&](QUdpSocket& from, const QByteArray& d) { from.writeDatagram(d, QHostAddress::LocalHost, port); };
  // "abc" has no line end and stays open. The stranger's datagram arrives in between and must
  // neither appear nor break the line, which "def" then completes.
  send(instrument, "abc");
  send(stranger, "intruder\r\n");
  send(instrument, "def\r\n");
  send(instrument, ToCp936(QStringLiteral("ghi温度\r\n")));
  // The datagrams are read by the event loop, which qWaitFor keeps running. The line waited for
  // was sent last, after the stranger's, so the drop count can be checked once it appears.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Out().size() >= 2; }, 20000));
  EXPECT_EQ(Out(), (QStringList{QStringLiteral("abcdef"), QStringLiteral("ghi温度")}));
  EXPECT_EQ(page.Listener().Dropped(), 1u);
  EXPECT_TRUE(box->toolTip().contains(QStringLiteral("1个"))) << box->toolTip().toStdString();
  EXPECT_TRUE(box->toolTip().contains(QStringLiteral("127.0.0.2")));

  // Another instrument chosen: its prints now, the first one's no more.
  link.SetInstrumentAddress(QStringLiteral("127.0.0.2"));
  send(instrument, "old\r\n");
  send(stranger, "new\r\n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Out().size() >= 3; }, 20000));
  EXPECT_EQ(Out().last(), QStringLiteral("new"));
  // One datagram from the stranger before the change and one from the first instrument after it;
  // the count runs on across the change.
  EXPECT_EQ(page.Listener().Dropped(), 2u);

  ClickListener();
  EXPECT_FALSE(page.Listener().IsListening());
  EXPECT_EQ(Out().last(), QStringLiteral("UDP %1监听端口已关闭").arg(port));
}

TEST_F(LuaPageTest, APortThatCannotBeBoundLeavesTheBoxUnchecked) {
  const quint16 port = UseFreePrintPort();
  QUdpSocket taken;
  // Holding the port on all IPv4 addresses makes the page's own bind fail.
  ASSERT_TRUE(taken.bind(QHostAddress::AnyIPv4, port));
  ClickListener();
  EXPECT_FALSE(Find<QCheckBox>("CheckBoxUDP777")->isChecked());
  EXPECT_FALSE(page.Listener().IsListening());
  const QStringList out = Out();
  ASSERT_EQ(out.size(), 1);  // a free high port needs no privilege: no hint
  EXPECT_TRUE(out[0].startsWith(QStringLiteral("UDP %1监听端口打开失败：").arg(port))) << out[0].toStdString();
  // The wording of the reason comes from the system, so the test only asks that some text follows
  // the prefix.
  EXPECT_GT(out[0].size(), QStringLiteral("UDP %1监听端口打开失败：").arg(port).size());  // with the reason

  // A privileged port names the one command that enables the relay.
  const QStringList hint =
      LuaPageText::ListenerFailed(777, QStringLiteral("denied"), true, PrintRelay::EnableCommand());
  // The text function is called directly with a made-up reason, because whether a bind to port 777
  // fails depends on the rights the tests run with.
  ASSERT_EQ(hint.size(), 2);
  EXPECT_EQ(hint[0], QStringLiteral("UDP 777监听端口打开失败：denied"));
  EXPECT_TRUE(hint[1].endsWith(QStringLiteral("sudo setcap cap_net_bind_service=ep ") + PrintRelay::Path()))
      << hint[1].toStdString();
  EXPECT_TRUE(PrintRelay::Path().endsWith(QStringLiteral("korvato-print-relay")));
}

TEST_F(LuaPageTest, SettingsAndAccessibleNames) {
  AppSettings s;
  s.fileName1 = QStringLiteral("/x/y.lua");
  // The arrays count from zero, so index 2 is the third command and index 15 the sixteenth note.
  s.luaCmd[2] = QStringLiteral("c3()");
  s.luaNote[15] = QStringLiteral("注释十六");
  s.wordwrap = 0;
  s.printPort = 40777;
  page.LoadSettings(s);
  // Starts from defaults, so values equal to those in `s` must have come through the page's
  // widgets and fields.
  AppSettings back;
  page.SaveSettings(back);
  EXPECT_EQ(back.fileName1, s.fileName1);
  EXPECT_EQ(back.luaCmd, s.luaCmd);
  EXPECT_EQ(back.luaNote, s.luaNote);
  // The page starts with wrapping on, so a zero here shows that the loaded value was taken over.
  EXPECT_EQ(back.wordwrap, 0);
  EXPECT_EQ(back.printPort, 40777);
  EXPECT_EQ(Find<QCheckBox>("CheckBoxUDP777")->text(), QStringLiteral("打开 UDP 监听端口40777"));

  EXPECT_EQ(Edit("EditLuaNote", 3)->accessibleName(), QStringLiteral("注释 03"));
  EXPECT_EQ(Edit("EditLua", 16)->accessibleName(), QStringLiteral("Lua程序 16"));
  EXPECT_EQ(Find<QLineEdit>("RichEditFileName")->accessibleName(), QStringLiteral("Lua文件路径："));
  // QAbstractButton covers the check boxes as well as the push buttons.
  for (QAbstractButton* b : page.findChildren<QAbstractButton*>())
    EXPECT_EQ(b->accessibleName(), b->text()) << b->objectName().toStdString();
  // An edit box may lack an accessible name only if it is hidden, as MemoLua is at the start.
  for (QWidget* w : page.findChildren<QWidget*>())
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
      EXPECT_FALSE(w->accessibleName().isEmpty() && !w->isHidden()) << w->objectName().toStdString();
}

TEST_F(LuaPageTest, ClockAndProgrammerButtonsAskTheWindow) {
  int clock = 0, programmer = 0;
  // The page itself only emits a signal for these two buttons. The lambdas are called directly
  // during the click, so the counts are ready when Click returns.
  QObject::connect(&page, &LuaPage::ClockSyncRequested, [&] { ++clock; });
  QObject::connect(&page, &LuaPage::ProgrammerRequested, [&] { ++programmer; });
  Click("ButtonSetClock2");
  Click("Button64");
  EXPECT_EQ(clock, 1);
  EXPECT_EQ(programmer, 1);
}

// "保存输出" writes the box as it reads, UTF-8; a file that cannot be
// written says so and names it.
TEST_F(LuaPageTest, SaveOutputWritesTheBoxToAFile) {
  page.AddOutputLine(QStringLiteral("第一行"));
  page.AddOutputLine(QStringLiteral("second"));
  QString answer = dir.filePath(QStringLiteral("out.txt"));
  // Captures `answer` by reference, so the assignment further down changes what the second save
  // gets.
  page.SetSaveDialog([&](QWidget*) { return answer; });
  Click("ButtonSaveLuaOut");
  QFile f(answer);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The file holds the lines joined by LF, with one more LF at the end.
  EXPECT_EQ(QString::fromUtf8(f.readAll()), Out().join(QLatin1Char('\n')) + QLatin1Char('\n'));
  // Makes sure that the comparison above was not between two empty texts.
  EXPECT_TRUE(Out().contains(QStringLiteral("第一行")));
  EXPECT_TRUE(messages.isEmpty());
  // The folder "missing" does not exist in the temporary directory, so the file cannot be created.
  answer = dir.filePath(QStringLiteral("missing/out.txt"));
  Click("ButtonSaveLuaOut");
  ASSERT_EQ(messages.size(), 1);
  // The message shows the path with the platform's own separators, so the expected text is
  // converted the same way.
  EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(answer))) << messages[0].toStdString();
}

}  // namespace
}  // namespace korvato::testing
