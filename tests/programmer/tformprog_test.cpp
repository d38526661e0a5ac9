// The programmer window on fixture databases and the synchronous fake link:
// choosing the target, generating, and what the transfer controls post and
// show.
#include "programmer/tformprog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "base/app_settings.h"
#include "comm/core_texts.h"
#include "algo_image.h"
#include "fake_link.h"
#include "lua/desktop_lua.h"
#include "panels/data_label.h"
#include "panels/message_hook.h"
#include "panels/number_messages.h"
#include "programmer/clickable_label.h"
#include "programmer/data_rows.h"
#include "programmer/transfer_list.h"
#include "recording.h"

namespace korvato {
namespace {

// QStringLiteral accepts only a string literal, so the macro has to expand to a quoted path.
const QString kFixtures = QStringLiteral(KORVATO_PROG_FIXTURES);

// Copies depth first and gives up at the first failure, leaving what was already copied in place.
// An empty folder is still created, because the target is made before its source is listed.
bool CopyTree(const QString& from, const QString& to) {
  QDir().mkpath(to);
  for (const QFileInfo& f : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
    const QString target = to + QLatin1Char('/') + f.fileName();
    // A folder is copied by recursion and a file by QFile::copy, which refuses to overwrite. The
    // target therefore has to be a fresh folder, as the temporary one is.
    if (f.isDir() ? !CopyTree(f.filePath(), target) : !QFile::copy(f.filePath(), target)) return false;
  }
  return true;
}

// Works on a private copy of the application folder, because the tests append to device.csv,
// delete it and write jobs beside it. Without the copy, one test's edits would reach the fixtures
// that the others start from.
class ProgWindowTest : public ::testing::Test {
 public:
  void SetUp() override {
    // The member window_ was constructed on this folder while it was still empty, so the files
    // must be in place before the window is set up and loads its device below.
    ASSERT_TRUE(CopyTree(kFixtures + QStringLiteral("/app"), dir_.path()));
    // Messages the window would show are collected here in order, so a test can count them and
    // compare their text. The hook captures this fixture, which is why TearDown has to put the
    // previous one back.
    previous_ = SetMessageHook([this](QWidget*, const QString& text) { messages_ << text; });
    // One fake fills both parameters, so posted requests and stops are counted on the same object.
    window_.SetLink(&link_, &link_);
    window_.SetDesktopLua(&lua_);
    window_.FormCreate(settings_);
    window_.LoadSavedDevice();
  }
  void TearDown() override { SetMessageHook(previous_); }

  template <typename W>
  W* Find(const QString& name) {
    // The lookup goes by Qt object name and widget type. Renaming a control, or changing its class
    // to an unrelated one, fails here at run time and not when compiling.
    W* w = window_.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }
  QString Text(const QString& name) {
    // A line edit is tried first without an expectation, since a label is an equally good answer.
    // A name that is neither is reported by the Find below.
    if (auto* e = window_.findChild<QLineEdit*>(name)) return e->text();
    return Find<DataLabel>(name)->dataText();
  }
  QStringList Items(const QString& box) {
    QStringList items;
    auto* c = Find<QComboBox>(box);
    for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
    return items;
  }
  // An empty log splits into one empty string, not into an empty list, so Log().back() can be
  // called at any time.
  QStringList Log() { return Find<QPlainTextEdit>(QStringLiteral("MemoLog"))->toPlainText().split(QLatin1Char('\n')); }
  // Sends a press and a release through the widget, so a disabled button ignores it, as it would
  // for a user.
  void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(QString::fromLatin1(button)), Qt::LeftButton); }
  // setText raises textChanged but neither textEdited nor editingFinished, so these tests reach
  // only code that listens to the first or reads the box when a button is clicked.
  void Type(const QString& box, const QString& text) { Find<QLineEdit>(box)->setText(text); }
  // Row 1 enabled with the fixture's binary.
  void FirstRowWithData() {
    // Rows count from 0 in DataRows but from 1 in the control names: row 0 here is
    // CheckBoxDataEnable1 below.
    Find<DataRows>(QStringLiteral("DataRows"))->SetInputFile(0, kFixtures + QStringLiteral("/fw.bin"));
    Find<QCheckBox>(QStringLiteral("CheckBoxDataEnable1"))->setChecked(true);
  }

  QTemporaryDir dir_;
  AppSettings settings_;
  test::FakeLink link_;
  test::RecordingLines luaOut_;
  test::RecordingUi ui_;
  DesktopLua lua_{luaOut_, ui_};
  // Declared after the folder, the settings, the link and the Lua object, because members are
  // destroyed in reverse order: the window goes while everything it was given still exists. Moving
  // it above them would leave it with dangling pointers during destruction.
  TFormProg window_{dir_.path()};
  QStringList messages_;
  MessageHook previous_;
};

TEST_F(ProgWindowTest, ChoosingTheTargetRebuildsTheListsAndLoadsTheDefaults) {
  // The names are compared as whole texts, so "Nordic" with and without its suffix stays two
  // manufacturers.
  EXPECT_EQ(Items("ComboBoxManufacturer"), (QStringList{"ST(意法半导体)", "Nordic", "Nordic (北欧)", "中科芯"}));
  EXPECT_EQ(Items("ComboBoxSerial"), (QStringList{"STM32F0", "STM8S"}));
  EXPECT_EQ(Items("ComboBoxDevice"), (QStringList{"STM32F030C8", "STM32F030F4"}));
  EXPECT_EQ(Text("LabelDeviceLuaFileName"), "STM32F0XX.lua");
  EXPECT_EQ(Text("LabelDeviceType"), "SWD");
  EXPECT_EQ(Text("LabelPCNote"), "STM32F0 中文说明");
  EXPECT_EQ(Text("EditOutFileName"), "demo_STM32F030C8");
  // The device file's single flash address fills all ten data rows, written with eight hexadecimal
  // digits.
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(Text(QStringLiteral("EditDataAddress%1").arg(n)), "0x08000000") << n;
  EXPECT_EQ(Text("EditReadAddr"), "0x08000000");
  EXPECT_EQ(Text("EditOBAddr"), "0x1FFFF800");
  EXPECT_EQ(Text("EditSecureOff"), "0xAA");
  EXPECT_EQ(Text("EditSecureOn"), "0xBB");
  EXPECT_EQ(Find<QComboBox>("ComboBoxVerifyMode")->currentIndex(), 2);
  EXPECT_EQ(Find<QComboBox>("ComboBoxResetMode")->currentIndex(), 1);
  EXPECT_TRUE(Find<QCheckBox>("CheckBoxRemoveProtect")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("CheckBoxRdpPowerOff")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("CheckBoxEraseChip_1")->isChecked());
  EXPECT_EQ(Text("EditPowerOffTime2"), "300");
  EXPECT_EQ(Text("EditDelay1"), "4");
  EXPECT_EQ(Text("EditSwdResetDelay"), "50");
  for (int n = 1; n <= 10; ++n)
    EXPECT_EQ(Items(QStringLiteral("ComboBoxDataAlgo%1").arg(n)), QStringList{"AlgoFile_FLASH"});

  // Another series: its first device and that file's own list and type.
  Find<QComboBox>("ComboBoxSerial")->setCurrentIndex(1);
  EXPECT_EQ(Items("ComboBoxDevice"), QStringList{"STM8S003F3"});
  EXPECT_EQ(Text("LabelDeviceType"), "SWIM");
  // A screen reader hears the caption and the value shown now.
  for (const auto& [label, caption] :
       {std::pair{"LabelDeviceType", "接口类型"}, {"LabelDeviceLuaFileName", "Lua文件"}}) {
    // The name must follow the value. Text(label) is read after the series has changed, so a name
    // composed once for the first device would still end in SWD and fail here.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(Find<QLabel>(label));
    ASSERT_NE(iface, nullptr) << label;
    EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(caption) + ' ' + Text(label));
  }
  // The file's 0x8000 is padded to eight digits, and a row in the middle shows that the change of
  // series reached more than the first.
  EXPECT_EQ(Text("EditDataAddress4"), "0x00008000");
  EXPECT_EQ(Items("ComboBoxDataAlgo1"), (QStringList{"AlgoFile_FLASH", "AlgoFile_EEPROM"}));
  // The box was clear under the first device, so a global that is absent brings the checked
  // default back and does not keep the earlier state. A global of the wrong type is handled
  // differently, as the next block shows.
  EXPECT_TRUE(Find<QCheckBox>("CheckBoxEraseChip_1")->isChecked());  // the file leaves ERASE_CHIP_MODE out

  // Another manufacturer: series and devices anew, the first device's file,
  // whose wrong globals are named in the log and leave the boxes as they were.
  Find<QComboBox>("ComboBoxManufacturer")->setCurrentIndex(1);
  EXPECT_EQ(Items("ComboBoxSerial"), QStringList{"nRF51"});
  // Cut to 47 characters.
  EXPECT_EQ(Find<QComboBox>("ComboBoxDevice")->currentText().toStdString(),
            "nRF51822_ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789_");
  EXPECT_EQ(Text("LabelDeviceLuaFileName"), "NRF51.lua");
  // The label empties instead of keeping SWIM, whereas the address box below still holds the STM8
  // value.
  EXPECT_EQ(Text("LabelDeviceType"), "");
  EXPECT_EQ(Text("EditDataAddress1"), "0x00008000");
  // These lines arrive through the recorder handed to the Lua object. Their order and repetition
  // do not matter, since a count above zero is enough.
  for (const char* line : {"脚本错误 OB_ADDRESS：NRF51.lua 没有把它设为文本", "脚本错误 FLASH_ADDRESS：NRF51.lua 没有把它设为数值",
                           "脚本错误 CHIP_TYPE：NRF51.lua 没有把它设为文本", "脚本错误 NOTE_PC：NRF51.lua 没有把它设为文本"})
    EXPECT_TRUE(std::count(luaOut_.lines.begin(), luaOut_.lines.end(), line)) << line;
}

TEST_F(ProgWindowTest, TheManufacturerLabelReloadsAnEditedDatabase) {
  // The second series is chosen on purpose: after a reload that fell back to the first entry, the
  // check on the current text would read STM32F0.
  Find<QComboBox>("ComboBoxSerial")->setCurrentIndex(1);
  QFile csv(dir_.filePath(QStringLiteral("device.csv")));
  ASSERT_TRUE(csv.open(QIODevice::Append));
  // The fixture's last line has no line end yet: once it has one, it counts.
  csv.write("\r\nNew,N1,ND1,STM8S.lua\r\n");
  // Closing flushes the buffered text to disk. Without it the window could read the database
  // before the new row is there.
  csv.close();
  QTest::mouseClick(Find<ClickableLabel>("LabelManufacturer"), Qt::LeftButton);
  // mid(4) skips the four names known from the start, leaving the completed last row and the
  // appended one.
  EXPECT_EQ(Items("ComboBoxManufacturer").mid(4), (QStringList{"Last", "New"}));
  EXPECT_EQ(Find<QComboBox>("ComboBoxSerial")->currentText(), "STM8S");  // the choice stays
  // A missing database: empty lists, and the log says why.
  QFile::remove(dir_.filePath(QStringLiteral("device.csv")));
  QTest::mouseClick(Find<ClickableLabel>("LabelManufacturer"), Qt::LeftButton);
  EXPECT_EQ(Find<QComboBox>("ComboBoxManufacturer")->count(), 0);
  // With no device left, the script name of the earlier choice must go as well, or the window
  // would still point at a file that nothing selects.
  EXPECT_EQ(Text("LabelDeviceLuaFileName"), "");
  EXPECT_TRUE(Log().back().endsWith("device.csv  文件打开失败")) << Log().back().toStdString();
}

TEST_F(ProgWindowTest, GeneratingWritesTheJobAndRefusedInputsWriteNothing) {
  FirstRowWithData();
  Click("ButtonGenerate");
  // No test step has typed an output folder yet, so this is the one the window proposes itself.
  const QString out = dir_.filePath(QStringLiteral("Programmer/User"));
  for (const char* file : {"demo_STM32F030C8.lua", "demo_STM32F030C8.txt", "fw.bin"})
    EXPECT_TRUE(QFile::exists(out + QLatin1Char('/') + QLatin1String(file))) << file;
  const QStringList log = Log();
  ASSERT_GE(log.size(), 3);
  // Takes three lines and leaves the very last one unchecked: with 12 lines, mid(8, 3) covers
  // indexes 8 to 10 and skips 11.
  EXPECT_EQ(log.mid(log.size() - 4, 3), (QStringList{"生成烧录配置文件", "输出文件夹: " + out, "执行成功!"}));
  // Success is told in the log alone; a message is kept for refusals.
  EXPECT_TRUE(messages_.isEmpty());

  // Each case spoils one input and names the one message it must cause. The lambdas capture
  // nothing, so that they convert to plain function pointers, and get the fixture as their
  // argument. The two voltages lie 0.1 V outside either end of the accepted range.
  const struct {
    void (*change)(ProgWindowTest&);
    const char* reason;
  } cases[] = {
      {[](ProgWindowTest& t) { t.Type("EditTVCC", "5.1"); }, "TVCC须在1.2V到5.0V之间 = 5.1"},
      {[](ProgWindowTest& t) { t.Type("EditTVCC", "1.1"); }, "TVCC须在1.2V到5.0V之间 = 1.1"},
      {[](ProgWindowTest& t) { t.Type("EditDataAddress1", "0x0800000G"); }, "数值无效 目标地址 #1 = 0x0800000G"},
      {[](ProgWindowTest& t) { t.Find<QCheckBox>("CheckBoxDataEnable2")->setChecked(true); }, "未选择数据文件 #2"},
  };
  // No other step generates into this folder, so finding it absent proves that the refusal came
  // before the folder was made.
  Type("MemoOutputDir", "Programmer/Refused");
  for (const auto& c : cases) {
    // Undoes the previous case first. Otherwise two inputs would be wrong at once, and the message
    // could belong to the earlier one.
    Type("EditTVCC", "3.3");
    Type("EditDataAddress1", "0x08000000");
    Find<QCheckBox>("CheckBoxDataEnable2")->setChecked(false);
    messages_.clear();
    c.change(*this);
    Click("ButtonGenerate");
    EXPECT_EQ(messages_, QStringList{QString::fromUtf8(c.reason)});
    EXPECT_EQ(Log().back(), QString::fromUtf8(c.reason));
    EXPECT_FALSE(QDir(dir_.filePath(QStringLiteral("Programmer/Refused"))).exists()) << c.reason;
  }
  // The last case leaves row 2 enabled without a file. It has to be cleared so that the folder is
  // the only reason left for the refusals below.
  Type("EditTVCC", "3.3");
  Type("EditDataAddress1", "0x08000000");
  Find<QCheckBox>("CheckBoxDataEnable2")->setChecked(false);

  // The folder is checked before anything is written: not the application
  // folder itself (an empty box means it), nothing outside it.
  for (const char* folder : {"", ".", "../outside"}) {
    Type("MemoOutputDir", folder);
    messages_.clear();
    Click("ButtonGenerate");
    // Fatal, because the next line indexes the first message.
    ASSERT_EQ(messages_.size(), 1) << folder;
    EXPECT_TRUE(messages_[0].contains(QStringLiteral("程序目录"))) << messages_[0].toStdString();
    // Compares against the whole log text and not its last line, so a message that contains line
    // breaks matches too.
    EXPECT_TRUE(Log().join('\n').endsWith(messages_[0]));
  }
  EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("demo_STM32F030C8.lua"))));
  EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("../outside"))));
}

// The device's algorithm image in the application folder tells its memory:
// a data file larger than it is refused before anything is written.
TEST_F(ProgWindowTest, DataLargerThanTheAlgorithmsFlashIsRefused) {
  FirstRowWithData();
  ASSERT_TRUE(QDir().mkpath(dir_.filePath(QStringLiteral("Programmer/Algo"))));
  // An image whose flash starts at 0x08000000 and holds 512 bytes, less than fw.bin needs.
  test::WriteAlgoImage(dir_.filePath(QStringLiteral("Programmer/Algo/STM32F0.FLM")).toStdString(), 0x08000000, 512);
  Type("MemoOutputDir", "Programmer/Small");
  Click("ButtonGenerate");
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].startsWith(QStringLiteral("数据文件 #1 超出算法的Flash范围: "))) << messages_[0].toStdString();
  // The message names the algorithm file by its path on the instrument, with 0:/KORVATO standing
  // for the application folder, and not by the local temporary path.
  EXPECT_TRUE(messages_[0].endsWith(QStringLiteral("算法文件 0:/KORVATO/Programmer/Algo/STM32F0.FLM 的Flash为 0x08000000 起 512 字节")))
      << messages_[0].toStdString();
  EXPECT_FALSE(QDir(dir_.filePath(QStringLiteral("Programmer/Small"))).exists());

  // The same file is written again with 65536 bytes, a range up to 0x0800FFFF. The data has not
  // changed, so passing now shows that the image is read anew at each generation and not
  // remembered from the refusal.
  test::WriteAlgoImage(dir_.filePath(QStringLiteral("Programmer/Algo/STM32F0.FLM")).toStdString(), 0x08000000, 65536);
  messages_.clear();
  Click("ButtonGenerate");
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join('\n').toStdString();
  EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("Programmer/Small/fw.bin"))));
}

TEST_F(ProgWindowTest, TheTransferControlsPostTheOutputFolderAndFollowTheJob) {
  FirstRowWithData();
  Click("ButtonGenerate");
  const QString out = dir_.filePath(QStringLiteral("Programmer/User"));
  {
    QFile stray(out + QStringLiteral("/old_job.lua"));  // another job's: not sent
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
  }
  Click("ButtonSendToKorvato");
  // Fatal, since front() below needs a request to exist.
  ASSERT_EQ(link_.requests().size(), 1u);
  const auto& request = link_.requests().front();
  EXPECT_EQ(request.kind, test::FakeLink::Kind::FileTransfer);
  // The fake stores the application folder of a file transfer in the name field.
  EXPECT_EQ(request.name, window_.AppDir());
  // Folders first, the data, the status file, the script last.
  std::vector<std::string> sent;
  // The entries carry full paths under a temporary folder that differs on each run, so they are
  // made relative before comparing. A folder entry has an empty name, which leaves out the bar.
  for (const FileEntry& e : request.entries)
    sent.push_back(e.type + " " +
                   QDir(window_.AppDir()).relativeFilePath(QString::fromStdString(e.folder)).toStdString() +
                   (e.name.empty() ? "" : "|" + e.name));
  EXPECT_EQ(sent, (std::vector<std::string>{"Dir Programmer", "Dir Programmer/User", "File Programmer/User|fw.bin",
                                            "File Programmer/User|demo_STM32F030C8.txt",
                                            "File Programmer/User|demo_STM32F030C8.lua"}));
  const QStringList log = Log();
  EXPECT_TRUE(log.contains(QStringLiteral("不属于此任务，不传送：old_job.lua"))) << log.join('\n').toStdString();
  EXPECT_TRUE(log.filter(QStringLiteral("任务加载 0:/KORVATO/Programmer/Device/")).size() == 1)
      << log.join('\n').toStdString();
  // The job needs the algorithm file, but it lies outside the output folder. The window therefore
  // says that it must already be on the instrument, and sends without it.
  EXPECT_TRUE(log.contains(QStringLiteral("任务加载 0:/KORVATO/Programmer/Algo/STM32F0.FLM：不在传送之列，KORVATO上须已有此文件")))
      << log.join('\n').toStdString();
  EXPECT_TRUE(messages_.isEmpty());

  // A data file changed since the job was made, or no job of that name:
  // nothing goes.
  {
    // One more byte is enough to make the file differ from what was generated.
    QFile data(out + QStringLiteral("/fw.bin"));
    ASSERT_TRUE(data.open(QIODevice::Append));
    data.write("x");
  }
  Click("ButtonSendToKorvato");
  Type("EditOutFileName", "other");
  Click("ButtonSendToKorvato");
  Type("MemoOutputDir", "");
  Click("ButtonSendToKorvato");
  // The faults pile up from click to click, so the three messages also fix the order of the
  // checks. The folder comes first, then whether the job exists, then whether its data is
  // unchanged: the third click still has the wrong name, yet it reports the folder.
  ASSERT_EQ(messages_.size(), 3);
  EXPECT_TRUE(messages_[0].startsWith(QStringLiteral("fw.bin 与生成时不同或已不存在"))) << messages_[0].toStdString();
  EXPECT_TRUE(messages_[1].startsWith(QStringLiteral("输出文件夹中没有任务 other.txt"))) << messages_[1].toStdString();
  EXPECT_TRUE(messages_[2].startsWith(QStringLiteral("输出文件夹不能是程序目录本身"))) << messages_[2].toStdString();
  EXPECT_EQ(link_.requests().size(), 1u);

  auto* label = Find<QLabel>("LabelTransFile");
  auto* bar = Find<QProgressBar>("ProgressBar1");
  // The fake raises no progress of its own, so the events a transfer would bring are emitted by
  // hand. The number in brackets is the size carried by the stage event.
  emit link_.linkEvent(JobStage{JobKind::FileTransfer, JobStep::FileEntry, "0:/KORVATO/Programmer/User/fw.bin", 3000});
  EXPECT_EQ(label->text(), "0:/KORVATO/Programmer/User/fw.bin (3000)");
  // 1500 of 3000 bytes is 50 percent.
  emit link_.linkEvent(JobProgress{JobKind::FileTransfer, 1500, 3000, 0});
  EXPECT_EQ(bar->value(), 50);
  // Taken by mistake, 1 of 3000 would drop the bar to 0, so an unchanged 50 shows that the job
  // kind is checked.
  emit link_.linkEvent(JobProgress{JobKind::Upgrade, 1, 3000, 0});  // not this window's
  EXPECT_EQ(bar->value(), 50);
  JobFinished done;
  done.kind = JobKind::FileTransfer;
  done.elapsedMs = 1234;
  done.files = 5;
  emit link_.linkEvent(done);
  EXPECT_EQ(label->text(), "传输成功 (1.234 s) 共5个文件");
  // The last progress event stopped at half, so it is the finish that fills the bar.
  EXPECT_EQ(bar->value(), 100);
  EXPECT_EQ(Log().back(), "传输成功 (1.234 s) 共5个文件");

  // The file-log box tells the main window; the stop button stops and says so.
  QSignalSpy fileLog(&window_, &TFormProg::FileLogChanged);
  // Connected only now, so the count further down holds just the line raised by the stop button.
  QSignalSpy output(&window_, &TFormProg::OutputLine);
  // The setting starts on, so a single click turns it off and the signal carries false.
  EXPECT_TRUE(window_.FileLog());
  Find<QCheckBox>("CheckBoxDispFileLog")->click();
  ASSERT_EQ(fileLog.size(), 1);
  EXPECT_FALSE(fileLog.front().front().toBool());
  Click("ButtonStopTransfer");
  EXPECT_EQ(link_.stops, 1);
  EXPECT_EQ(label->text(), CoreTexts::TransferStopped());
  ASSERT_EQ(output.size(), 1);
  EXPECT_EQ(output.front().front().toString(), "传输已终止.");

  // A folder the file job could not map, or none at all: a message, no job.
  for (const QString& folder : {QDir::tempPath(), QStringLiteral("../elsewhere"), QStringLiteral("Programmer/None")}) {
    messages_.clear();
    Type("MemoOutputDir", folder);
    Click("ButtonSendToKorvato");
    // The temporary root and the path with two dots lie outside the application folder;
    // Programmer/None lies inside it but does not exist. The job name is still "other", so a
    // folder message shows again that the folder is checked first.
    ASSERT_EQ(messages_.size(), 1) << folder.toStdString();
    EXPECT_TRUE(
        messages_.front().startsWith(folder.endsWith("None") ? "输出文件夹不存在" : "输出文件夹须在程序目录内"));
  }
  EXPECT_EQ(link_.requests().size(), 1u);
}

TEST_F(ProgWindowTest, ReadBackPostsTheRangeOrSaysWhyNot) {
  Type("EditReadAddr", "0x08000000");
  Type("EditReadOffset", "256");
  Type("EditReadFlashSize", "4");
  Click("ButtonReadToFile");
  ASSERT_EQ(link_.requests().size(), 1u);
  EXPECT_EQ(link_.requests()[0].kind, test::FakeLink::Kind::Readback);
  // The address is hexadecimal and the offset decimal: 0x08000000 + 256 = 0x08000100. The size is
  // typed in units of 1024 bytes, so 4 becomes 4096.
  EXPECT_EQ(link_.requests()[0].base, 0x08000100u);
  EXPECT_EQ(link_.requests()[0].total, 4096u);
  EXPECT_EQ(link_.requests()[0].name, window_.AppDir());

  // The offset of 256 typed above stays in force for every case. In the last one, 0xFFFFFFFF + 256
  // + 4096 passes the end of the 32-bit range and must be refused instead of wrapping round to a
  // low address.
  const struct {
    const char *box, *text;
    QString message;
  } refused[] = {
      {"EditReadFlashSize", "abc", NotAnIntegerMessage(QStringLiteral("abc"))},
      {"EditReadAddr", "", NotAnIntegerMessage(QString())},
      {"EditReadFlashSize", "0", CoreTexts::ReadbackSizeRefused()},
      {"EditReadFlashSize", "16385", CoreTexts::ReadbackSizeRefused()},
      {"EditReadAddr", "0xFFFFFFFF", QStringLiteral("读回范围超出0xFFFFFFFF：起始地址加偏移加大小")},
  };
  for (const auto& r : refused) {
    // Address and size are made valid again before one of them is spoiled, so each message has a
    // single cause.
    Type("EditReadAddr", "0x08000000");
    Type("EditReadFlashSize", "4");
    Type(r.box, r.text);
    messages_.clear();
    Click("ButtonReadToFile");
    EXPECT_EQ(messages_, QStringList{r.message}) << r.box << " " << r.text;
  }
  EXPECT_EQ(link_.requests().size(), 1u);
}

TEST_F(ProgWindowTest, SettingsComeBackInANewWindow) {
  Find<QComboBox>("ComboBoxSerial")->setCurrentIndex(1);
  // Index 2 is the third row, the one the controls ending in 3 show.
  Find<DataRows>("DataRows")->SetInputFile(2, QStringLiteral("/data/固件/app.hex"));
  Type("EditDataAddress3", "0x8000");
  Type("MemoOutputDir", dir_.filePath(QStringLiteral("Jobs/Line 2")));  // inside: kept relative
  Type("EditOutFileName", "line2");
  // A separate object receives the values, so the second window can only know what FormClose wrote
  // into it.
  AppSettings saved;
  window_.FormClose(saved);
  EXPECT_EQ(saved.programmer.serial, 1);
  EXPECT_EQ(saved.programmer.dataAddress[2], 0x8000);
  // The full path is saved although the box shows just the file name, as the second window
  // confirms below.
  EXPECT_EQ(saved.programmer.inputDataFile[2], "/data/固件/app.hex");

  TFormProg again(dir_.path());
  again.SetDesktopLua(&lua_);
  again.FormCreate(saved);
  // Has to follow FormCreate, which brings in the saved choice that this call then loads the
  // device for.
  again.LoadSavedDevice();
  EXPECT_EQ(again.findChild<QComboBox*>("ComboBoxSerial")->currentText(), "STM8S");
  EXPECT_EQ(again.findChild<QLineEdit*>("EditDataFile3")->text(), "app.hex");
  EXPECT_EQ(again.findChild<QLineEdit*>("MemoOutputDir")->text(), "Jobs/Line 2");
  EXPECT_EQ(again.findChild<QLineEdit*>("EditOutFileName")->text(), "line2");  // not "demo_STM8S003F3"
  // The device file's FLASH_ADDRESS wins over the saved address.
  EXPECT_EQ(again.findChild<QLineEdit*>("EditDataAddress3")->text(), "0x00008000");
}

TEST_F(ProgWindowTest, EveryControlHasAnAccessibleName) {
  // Walks all descendants at any depth, so a control added to the window later is covered without
  // touching this test.
  for (QWidget* w : window_.findChildren<QWidget*>()) {
    const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                         qobject_cast<QComboBox*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                         qobject_cast<QProgressBar*>(w);
    if (!control || qobject_cast<QComboBox*>(w->parentWidget())) continue;  // a box's own line edit
    EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
    // A caption longer than three characters must itself be the name. Shorter ones, such as three
    // dots, say too little and may carry a more telling name.
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->text().size() > 3)
      EXPECT_EQ(b->accessibleName(), b->text()) << w->objectName().toStdString();
  }
  // The ten rows share their captions, so the row number is what tells them apart by ear.
  EXPECT_EQ(Find<QLineEdit>("EditDataFile3")->accessibleName(), "数据文件 3");
  EXPECT_EQ(Find<QLineEdit>("EditDataAddress3")->accessibleName(), "地址 3");
  EXPECT_EQ(Find<QLineEdit>("EditTVCC")->accessibleName(), "TVCC电压(V)：");
}

}  // namespace
}  // namespace korvato
