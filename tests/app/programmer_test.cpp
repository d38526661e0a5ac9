// The programmer window in the application against the simulated instrument:
// the output folder into its file system, the stop button, memory read back
// into a file, and the window's settings across a restart.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>

#include "app_harness.h"
#include "programmer/data_rows.h"

namespace korvato::testing {
namespace {

// The fixed seed gives the same bytes on every run, so a failure can be repeated. The tests take a
// different seed for each file, so that one file's content cannot pass for another's.
QByteArray Random(int size, quint32 seed) {
  QByteArray bytes(size, '\0');
  QRandomGenerator gen(seed);
  for (char& c : bytes) c = char(gen.generate());
  return bytes;
}

// A file that cannot be opened reads as an empty array, just like an empty file. A comparison of
// two results therefore needs one side known to exist and hold data.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first, because QFile does not make them. The file closes on return,
// so the next reader finds the full content.
bool Write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Fixture for the programmer window. SetUp fills the configuration folder before a test starts the
// application. A test then works the window through its widgets, waits on the transfer label and
// compares files on the two sides.
class ProgrammerTest : public AppHarness {
 protected:
  // A skip here also keeps the test body from running. The application is not started yet, because
  // the tests need different simulator arguments.
  void SetUp() override {
    if (!SimProcess::Available()) GTEST_SKIP() << "korvato-sim is not built";
    // The starter database, as an installed application folder has it.
    QDirIterator it(QStringLiteral(KORVATO_STARTER_DB), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString from = it.next();
      const QString rel = QDir(QStringLiteral(KORVATO_STARTER_DB)).relativeFilePath(from);
      // The relative path keeps the subfolders of the database. A fatal failure here ends SetUp,
      // and the test body does not run.
      ASSERT_TRUE(Write(ConfigPath(rel), ReadAll(from))) << rel.toStdString();
    }
  }
  template <typename W>
  W* Prog(const QString& name) {
    // The search starts at the programmer window, not at the main one. A wrong name is recorded as
    // a failure, and the null pointer still goes to the caller.
    W* w = app_->prog.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }
  void Click(const char* button) { QTest::mouseClick(Prog<QPushButton>(QString::fromLatin1(button)), Qt::LeftButton); }
  QString Label() { return Prog<QLabel>(QStringLiteral("LabelTransFile"))->text(); }
  // Empty parts are dropped, so a trailing newline adds no entry and back() is the last line with
  // text.
  QStringList LuaOut() {
    return Find<QPlainTextEdit>(QStringLiteral("MemoLuaOut"))
        ->toPlainText()
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  // Only the start of the label is compared, since the success text goes on with details of the
  // transfer. The text of an earlier transfer would match at once, so a test clears the label
  // before it sends again.
  bool Finished() {
    return WaitUntil([&] { return Label().startsWith(QStringLiteral("传输成功")); }, 20000);
  }
  // Every file below `folder`, relative to it.
  static QStringList Files(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
    // QDirIterator promises no order, so the names are sorted to compare with a fixed list.
    files.sort();
    return files;
  }
};

TEST_F(ProgrammerTest, TheOutputFolderLandsByteForByteAndASecondSendFindsItTheSame) {
  StartWithSim();
  const QString data = ConfigPath(QStringLiteral("fw.bin"));
  ASSERT_TRUE(Write(data, Random(200000, 1)));  // several blocks
  // Rows count from 0 here, while the widget names count from 1: row 0 belongs to
  // CheckBoxDataEnable1. The 200000 bytes are 64 × 3125, so a power-of-two block above 64 bytes
  // leaves a short last block.
  app_->prog.findChild<DataRows*>(QStringLiteral("DataRows"))->SetInputFile(0, data);
  Prog<QCheckBox>(QStringLiteral("CheckBoxDataEnable1"))->setChecked(true);
  Click("ButtonGenerate");
  const QString out = ConfigPath(QStringLiteral("Programmer/User"));
  // Files the job does not name stay behind.
  ASSERT_TRUE(Write(out + QStringLiteral("/lib/old.bin"), Random(100, 2)));
  ASSERT_TRUE(Write(out + QStringLiteral("/empty.txt"), QByteArray()));

  Click("ButtonSendToKorvato");
  ASSERT_TRUE(Finished()) << Label().toStdString();
  EXPECT_EQ(Prog<QProgressBar>(QStringLiteral("ProgressBar1"))->value(), 100);
  // The simulated file system is an ordinary folder on the host, so its files can be read
  // directly.
  const QString onInstrument = sim_.fsRoot() + QStringLiteral("/KORVATO/Programmer/User");
  // In sorted order, as Files returns them. The lists must be equal, so a stray file that was sent
  // fails the test as surely as a missing one.
  const QStringList files{"demo_GD32E230C8.lua", "demo_GD32E230C8.txt", "fw.bin"};
  EXPECT_EQ(Files(onInstrument), files);
  for (const QString& f : files) EXPECT_EQ(ReadAll(onInstrument + '/' + f), ReadAll(out + '/' + f)) << f.toStdString();
  EXPECT_TRUE(LuaOut().contains(QStringLiteral("0:/KORVATO/Programmer/User/fw.bin (200000)")));
  const QString log = Prog<QPlainTextEdit>(QStringLiteral("MemoLog"))->toPlainText();
  for (const char* left : {"empty.txt", "lib/old.bin"})
    EXPECT_TRUE(log.contains(QStringLiteral("不属于此任务，不传送：") + QLatin1String(left))) << left;

  Find<QPlainTextEdit>(QStringLiteral("MemoLuaOut"))->clear();
  Prog<QLabel>(QStringLiteral("LabelTransFile"))->clear();
  Click("ButtonSendToKorvato");
  ASSERT_TRUE(Finished());
  // count() matches whole lines, so each of the three files must be reported as the same on a line
  // of its own.
  EXPECT_EQ(LuaOut().count(QStringLiteral("  文件相同")), files.size());

  // Without the file log only the summary reaches the Lua output box.
  Find<QPlainTextEdit>(QStringLiteral("MemoLuaOut"))->clear();
  Prog<QLabel>(QStringLiteral("LabelTransFile"))->clear();
  Prog<QCheckBox>(QStringLiteral("CheckBoxDispFileLog"))->setChecked(false);
  Click("ButtonSendToKorvato");
  ASSERT_TRUE(Finished());
  EXPECT_EQ(LuaOut(), QStringList{Label()});
}

TEST_F(ProgrammerTest, StopEndsATransferMidwayAndSaysSo) {
  StartWithSim(false, {QStringLiteral("--delay-ms"), QStringLiteral("20")});
  const QString big = ConfigPath(QStringLiteral("big.bin"));
  ASSERT_TRUE(Write(big, Random(300 * 1024, 3)));  // 300 blocks, 20 ms each
  app_->prog.findChild<DataRows*>(QStringLiteral("DataRows"))->SetInputFile(0, big);
  Prog<QCheckBox>(QStringLiteral("CheckBoxDataEnable1"))->setChecked(true);
  Click("ButtonGenerate");
  auto* bar = Prog<QProgressBar>(QStringLiteral("ProgressBar1"));
  Click("ButtonSendToKorvato");
  // Some progress must show first, so that the stop meets a running transfer. At 20 ms a block the
  // 300 blocks need about 6 s, which leaves most of the transfer still to come.
  ASSERT_TRUE(WaitUntil([&] { return bar->value() >= 5; }, 10000));
  Click("ButtonStopTransfer");
  // Checked without waiting: the click itself must set the text, although the link may go idle
  // only later.
  EXPECT_EQ(Label(), QStringLiteral("传输已终止."));
  EXPECT_EQ(LuaOut().back(), QStringLiteral("传输已终止."));
  ASSERT_TRUE(WaitUntil([&] { return app_->tcp.activity() == LinkActivity::Idle; }, 20000));
  EXPECT_LT(bar->value(), 100);
  // Nothing more goes out, and the instrument holds no complete copy.
  QTest::qWait(200);
  // The count is taken after a short settling time and again half a second later. Equal counts
  // show that no request followed the stop.
  const int sent = sim_.RequestLog().size();
  QTest::qWait(500);
  EXPECT_EQ(sim_.RequestLog().size(), sent);
  EXPECT_NE(ReadAll(sim_.fsRoot() + QStringLiteral("/KORVATO/Programmer/User/big.bin")), ReadAll(big));
  // The script goes last: an interrupted transfer leaves no new job beside
  // old data.
  EXPECT_FALSE(QFile::exists(sim_.fsRoot() + QStringLiteral("/KORVATO/Programmer/User/demo_GD32E230C8.lua")));
}

TEST_F(ProgrammerTest, FourKilobytesOfTargetMemoryLandInTheNamedFile) {
  const QString image = ConfigPath(QStringLiteral("target.bin"));
  ASSERT_TRUE(Write(image, Random(8192, 4)));
  // The image has to exist before the simulator starts, since its path is an argument.
  StartWithSim(
      false, {QStringLiteral("--target-image"), image, QStringLiteral("--target-base"), QStringLiteral("0x08000000")});
  Prog<QLineEdit>(QStringLiteral("EditReadAddr"))->setText(QStringLiteral("0x08000000"));
  Prog<QLineEdit>(QStringLiteral("EditReadOffset"))->setText(QStringLiteral("0"));
  Prog<QLineEdit>(QStringLiteral("EditReadFlashSize"))->setText(QStringLiteral("4"));
  Click("ButtonReadToFile");
  ASSERT_TRUE(Finished()) << Label().toStdString();
  EXPECT_TRUE(Label().endsWith(QStringLiteral(" s) 4KB")));
  const QString file = ConfigPath(QStringLiteral("read_0x08000000_4kB"));
  // The image is 8192 bytes and 4 KB are asked for, so a read that is too long fails here as well
  // as one that is short or from the wrong place.
  EXPECT_EQ(ReadAll(file), ReadAll(image).left(4096));
  EXPECT_EQ(LuaOut().back(),
            QStringLiteral("保存到文件: ") + QDir(dir_.path()).absolutePath() + "/read_0x08000000_4kB");
}

TEST_F(ProgrammerTest, TheWindowsSettingsSurviveACloseAndANewStart) {
  WriteLoopbackIni();
  StartApp();
  Prog<QComboBox>(QStringLiteral("ComboBoxManufacturer"))->setCurrentIndex(2);
  Prog<QComboBox>(QStringLiteral("ComboBoxDevice"))->setCurrentIndex(1);
  // The text is kept as well as the index, to show that the same device comes back and not just
  // some entry of the list.
  const QString device = Prog<QComboBox>(QStringLiteral("ComboBoxDevice"))->currentText();
  // Row 2 is EditDataFile3. The file lies in the configuration folder, and the window is expected
  // to show its bare name after the restart. The Chinese name also tests the encoding of the
  // settings file.
  app_->prog.findChild<DataRows*>(QStringLiteral("DataRows"))->SetInputFile(2, ConfigPath(QStringLiteral("固件.hex")));
  Prog<QLineEdit>(QStringLiteral("MemoOutputDir"))->setText(QStringLiteral("Jobs/A"));
  Prog<QLineEdit>(QStringLiteral("EditOutFileName"))->setText(QStringLiteral("line7"));
  CloseApp();
  // The old windows are destroyed before the new start, so the values checked below can only come
  // from what was saved.
  app_.reset();
  EXPECT_TRUE(ReadConfigFile(QStringLiteral("app.ini")).contains("OutputFileName = line7"));

  StartApp();
  EXPECT_EQ(Prog<QComboBox>(QStringLiteral("ComboBoxManufacturer"))->currentIndex(), 2);
  EXPECT_EQ(Prog<QComboBox>(QStringLiteral("ComboBoxDevice"))->currentText(), device);
  EXPECT_EQ(Prog<QLineEdit>(QStringLiteral("EditDataFile3"))->text(), QStringLiteral("固件.hex"));
  EXPECT_EQ(Prog<QLineEdit>(QStringLiteral("MemoOutputDir"))->text(), QStringLiteral("Jobs/A"));
  EXPECT_EQ(Prog<QLineEdit>(QStringLiteral("EditOutFileName"))->text(), QStringLiteral("line7"));
}

}  // namespace
}  // namespace korvato::testing
