// Files from elsewhere against the whole application: device files, device
// databases and settings files that are slow, huge, not what they claim or
// never end. Each must leave the windows usable, their size unchanged, and
// say what happened in a line the user sees.
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTimer>
#include <functional>

#include "app_harness.h"
#include "panels/data_label.h"
#include "panels/message_hook.h"

namespace korvato::testing {
namespace {

constexpr int kBudgetMs = 500;  // [Lua] DesktopLuaTimeMs of these runs
const QByteArray kDevice = "Programmer/Device/ST/STM32F0/";
// Ends inside [Lua], so the cases that append a LuaUser1 line put it in that section.
const QByteArray kIni = "[Main]\nCommInterface=0\nIPAddr=127.0.0.1\nBroadcastAddr=127.0.0.1\n[Lua]\nDesktopLuaTimeMs=" +
                        QByteArray::number(kBudgetMs) + "\n";

// One case of the table below, filled in member order; trailing members a row omits take the
// defaults given here.
struct Hostile {
  const char* name;
  QByteArray deviceFile;  // Programmer/Device/ST/STM32F0/TEST.lua; empty: none
  // The Lua file column of the device.csv row. It is separate from deviceFile so that a row can
  // name a path outside the tree or a FIFO.
  QByteArray luaColumn = "TEST.lua";
  // Sets up what the case needs beyond the device file (the folder given).
  std::function<void(const QString&)> prepare = {};
  const char* line = "";  // a line of the Lua output or the programmer's log contains it
  // False where app.ini is refused at the start; closing must then leave it exactly as it was.
  bool writesIniOnClose = true;
};

class HostileFilesTest : public AppHarness {
 protected:
  void SetUp() override {
    // Collects the text of message boxes, so the test can count them and none waits for a click.
    oldHook_ = SetMessageHook([this](QWidget*, const QString& text) { messages_ << text; });
  }
  // The installed hook captures this fixture, so it must be gone before the fixture is destroyed.
  void TearDown() override { SetMessageHook(oldHook_); }
  // Joins both panes, as a case's line may turn up in either.
  QString Shown() const {
    return app_->form1.findChild<QPlainTextEdit*>(QStringLiteral("MemoLuaOut"))->toPlainText() + QLatin1Char('\n') +
           app_->prog.findChild<QPlainTextEdit*>(QStringLiteral("MemoLog"))->toPlainText();
  }
  void Write(const QString& name, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(ConfigPath(name)).absolutePath());
    WriteConfigFile(name, bytes);
  }

  QStringList messages_;
  MessageHook oldHook_;
};

bool IsFifo(const QString& path) {
  struct stat st {};
  // lstat neither follows a link nor opens the file; opening a FIFO for reading would block until
  // a writer came.
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

void MakeFifo(const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }

TEST_F(HostileFilesTest, EachEndsInTimeLeavesTheWindowsAsTheyWereAndSaysWhatHappened) {
  const Hostile cases[] = {
      {"print of many 1 MB arguments",
       "local s = string.rep('x', 1 << 20) while true do print(s, s, s, s, s) end",
       "TEST.lua",
       {},
       "输出过多，其余输出已省略"},
      {"utf8.len over a large string",
       "local s = string.rep('a', 1e6) while true do utf8.len(s) end",
       "TEST.lua",
       {},
       "运行超时(>500ms)，已停止"},
      {"string.reverse loop", "local s = string.rep('a', 1e6) while true do s:reverse() end", "TEST.lua", {}, "已停止"},
      {"huge NOTE_PC", "NOTE_PC = string.rep('W', 30 * 1024 * 1024)", "TEST.lua", {}, "脚本错误 CHIP_TYPE"},
      {"NOTE_PC as markup",
       "NOTE_PC = \"<h1 style='color:red'>BIG</h1><img src='/any/path.png'>\"",
       "TEST.lua",
       {},
       "脚本错误 CHIP_TYPE"},
      {"a flood of message boxes",
       "for i = 1, 100000 do ShowMessage('box ' .. i) end",
       "TEST.lua",
       {},
       "消息框过多(>3)，已停止"},
      {"printing in a loop", "while true do print('line') end", "TEST.lua", {}, "已停止"},
      {"device.csv leaves the tree",
       {},
       "../../../../outside.lua",
       [](const QString& dir) {
         // The four steps up from Programmer/Device/ST/STM32F0 lead to the config folder, where
         // this file really exists. The refusal therefore comes from the path and not from a
         // missing file.
         QFile f(QFileInfo(dir + QStringLiteral("/outside.lua")).absoluteFilePath());
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write("print('OUTSIDE RAN')");
       },
       "不在 Programmer 目录内，拒绝读取"},
      {"device.csv names a FIFO",
       {},
       "fifo.lua",
       [](const QString& dir) { MakeFifo(dir + QStringLiteral("/") + QString::fromLatin1(kDevice) + "fifo.lua"); },
       "文件打开失败"},
      {"app.ini is a FIFO", "x = 1", "TEST.lua",
       [](const QString& dir) {
         // The loop has already written a regular app.ini, and mkfifo fails on a name that is
         // taken.
         QFile::remove(dir + QStringLiteral("/app.ini"));
         MakeFifo(dir + QStringLiteral("/app.ini"));
       },
       "app.ini  不是普通文件，未读取", false},
      {"app.ini links to /dev/zero", "x = 1", "TEST.lua",
       [](const QString& dir) {
         QFile::remove(dir + QStringLiteral("/app.ini"));
         ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir + QStringLiteral("/app.ini")));
       },
       "app.ini  不是普通文件，未读取", false},
      {"app.ini of 6 MB", "x = 1", "TEST.lua",
       [](const QString& dir) {
         QFile f(dir + QStringLiteral("/app.ini"));
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         // 6 << 20 is 6291456 bytes, above the limit of 4096K (4194304), so the whole file is
         // refused.
         f.write(kIni + "LuaUser1=" + QByteArray(6 << 20, 'L') + "\n");
       },
       "app.ini  文件过大(>4096K)，未读取", false},
      {"a 3 MB LuaUser1 value", "x = 1", "TEST.lua",
       [](const QString& dir) {
         QFile f(dir + QStringLiteral("/app.ini"));
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         // 3 << 20 is 3145728 bytes: the file stays under the 4194304 limit and is read, but the
         // value exceeds 1048576 characters and is cut.
         f.write(kIni + "LuaUser1=" + QByteArray(3 << 20, 'L') + "\n");
       },
       "LuaUser1 过长，只取前1048576个字符"},
      {"LuaUser2.lua is a FIFO", "x = 1", "TEST.lua",
       [](const QString& dir) { MakeFifo(dir + QStringLiteral("/LuaUser2.lua")); },
       "LuaUser2.lua  不是普通文件，未读取"},
      {"the last load did not end", "print('RAN AGAIN')", "TEST.lua",
       [](const QString& dir) {
         QFile f(dir + QStringLiteral("/.device-loading"));
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         // Imitates the marker of a load that never finished. The start must report the path found
         // in it and not run TEST.lua, whose output would be RAN AGAIN.
         f.write("/somewhere/TEST.lua");
       },
       "/somewhere/TEST.lua  上次加载未正常结束，本次启动未自动加载"},
  };
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    // Gives each case an empty folder; the previous one is deleted when the local variable goes
    // out of scope.
    dir_.swap(dir);
    messages_.clear();
    WriteConfigFile(QStringLiteral("app.ini"), kIni);
    // Creates the device folder even for rows without a device file, since the FIFO case needs it
    // to exist.
    Write(QString::fromLatin1(kDevice) + "keep.txt", "");
    Write(QStringLiteral("device.csv"), "厂商,系列,型号,Lua文件\r\nST,STM32F0,TEST," + c.luaColumn + "\r\n");
    if (!c.deviceFile.isEmpty()) Write(QString::fromLatin1(kDevice) + "TEST.lua", c.deviceFile);
    // Runs after the common files are written, so that a case can replace them, app.ini above all.
    if (c.prepare) c.prepare(dir_.path());

    QElapsedTimer clock;
    clock.start();
    // StartApp is not used, because it would load the device at once; here the window sizes must
    // be taken and the clock restarted before that load.
    app_ = std::make_unique<AppWindows>(dir_.path());
    app_->form1.show();
    app_->prog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app_->prog));
    EXPECT_LT(clock.elapsed(), 30000) << "the windows came up late";  // minutes when it fails
    const QSize mainSize = app_->form1.size(), progSize = app_->prog.size();
    clock.restart();
    // The allowance is the 500 ms script budget plus 10 s for a loaded machine, 10500 ms in all.
    app_->prog.LoadSavedDevice();
    // Three chunks at most, a stopped one ends the file's run.
    EXPECT_LT(clock.elapsed(), kBudgetMs + 10000);
    // Responsive: a queued call runs at once, and painting takes no time.
    clock.restart();
    // Set by the queued call; it stays false if the event loop is still held up after the load.
    bool ran = false;
    QTimer::singleShot(0, &app_->form1, [&] { ran = true; });
    app_->prog.repaint();
    app_->form1.repaint();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 10000));
    EXPECT_LT(clock.elapsed(), 10000);
    // Long or marked-up text from a device file must not have stretched either window.
    EXPECT_EQ(app_->form1.size(), mainSize);
    EXPECT_EQ(app_->prog.size(), progSize);
    EXPECT_TRUE(Shown().contains(QString::fromUtf8(c.line))) << Shown().left(2000).toStdString();
    EXPECT_FALSE(Shown().contains(QStringLiteral("OUTSIDE RAN")));
    EXPECT_FALSE(Shown().contains(QStringLiteral("RAN AGAIN")));
    // Matches the limit named in the flood case: of 100000 boxes asked for, three at most may
    // appear.
    EXPECT_LE(messages_.size(), 3);
    auto* note = app_->prog.findChild<DataLabel*>(QStringLiteral("LabelPCNote"));
    // As plain text, tags in NOTE_PC are shown as typed, and an img tag loads nothing.
    EXPECT_EQ(note->textFormat(), Qt::PlainText);
    // Bounds what is laid out, even for the 30 MB note, with one character to spare over the
    // limit.
    EXPECT_LE(note->text().size(), kDataLabelLaidOutChars + 1);
    const bool fifoIni = IsFifo(ConfigPath(QStringLiteral("app.ini")));
    const bool linkIni = QFileInfo(ConfigPath(QStringLiteral("app.ini"))).isSymLink();
    // Read only when it is a regular file: reading the FIFO could block, and /dev/zero has no end.
    const QByteArray iniBefore = fifoIni || linkIni ? QByteArray() : ReadConfigFile(QStringLiteral("app.ini"));
    CloseApp();
    app_.reset();
    if (!c.writesIniOnClose) {
      // Refused and unchanged: left as it was.
      EXPECT_EQ(IsFifo(ConfigPath(QStringLiteral("app.ini"))), fifoIni);
      EXPECT_EQ(QFileInfo(ConfigPath(QStringLiteral("app.ini"))).isSymLink(), linkIni);
      if (!fifoIni && !linkIni) EXPECT_EQ(ReadConfigFile(QStringLiteral("app.ini")), iniBefore);
    }
  }
}

TEST_F(HostileFilesTest, ADeviceWhoseLoadWasStoppedIsNotLoadedByItselfAtTheNextStart) {
  WriteConfigFile(QStringLiteral("app.ini"), kIni);
  Write(QStringLiteral("device.csv"), "厂商,系列,型号,Lua文件\r\nST,STM32F0,TEST,TEST.lua\r\n");
  // Prints before looping, so LOADING in the output proves that the script was started, whether or
  // not it was stopped later.
  Write(QString::fromLatin1(kDevice) + "TEST.lua", "print('LOADING') while true do end");
  StartApp();
  EXPECT_TRUE(Shown().contains(QStringLiteral("LOADING")));
  CloseApp();
  // Destroys the windows and their output panes, so text found after the next start comes from
  // that start alone.
  app_.reset();
  StartApp();
  // An orderly close does not clear the record of the stopped load, so this start reports it and
  // skips the script.
  EXPECT_FALSE(Shown().contains(QStringLiteral("LOADING")));
  EXPECT_TRUE(Shown().contains(QStringLiteral("上次加载未正常结束，本次启动未自动加载")));
  CloseApp();
  app_.reset();
  // Once said, the next start tries it again.
  StartApp();
  EXPECT_TRUE(Shown().contains(QStringLiteral("LOADING")));
}

}  // namespace
}  // namespace korvato::testing
