// The calibration window against the synchronous fake link: what each button
// sends, what the log says, the queue of the window's requests, and the
// edits whose text is no number.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <bit>

#include "base/app_settings.h"
#include "calib_window.h"
#include "calibration/calibration_points.h"
#include "calibration/calibration_records.h"
#include "link/frame.h"
#include "link/registers.h"
#include "sim_block.h"
#include "tests/support/fake_link.h"

namespace korvato::testing {
namespace {

using Kind = test::FakeLink::Kind;

// Sets the window up on the fake link, which records the requests and, unless replies are held,
// completes each within the click. Tests can therefore check straight after a click, with no event
// loop. Instrument data comes in by emitting link events.
class CalibWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale::c());
    calib.SetLink(&link, &link);
  }
  const test::FakeLink::Request& Last() { return link.requests().back(); }
  std::vector<uint16_t> Floats(std::initializer_list<float> v) { return FloatWords(std::vector<float>(v)); }
  // Changes one reading and sends the whole set. The others keep their last value, which is zero
  // at first.
  void Raw(RawInput input, float value) {
    raw.*RawReading(input) = value;
    emit link.linkEvent(raw);
  }
  test::FakeLink link;
  CalibWindow calib;
  RawAdc raw{};
};

TEST_F(CalibWindowTest, ThePointOfButton6IsTheLastRawReadingAndItsEdit) {
  Raw(RawInput::LoadCurr, 123.5f);
  calib.Type("EditLoadCurr1_X1", QStringLiteral("0"));
  calib.Click("Button6");
  EXPECT_EQ(calib.LastLine(), QStringLiteral("负载电流1校准点1: x1=123.500, y1=0.000"));
  // 123.5f is 0x42F70000, high half first, followed by the two zero words of y = 0.
  const uint16_t words[] = {0x42F7, 0x0000, 0x0000, 0x0000};
  EXPECT_EQ(link.frames(), std::vector<Bytes>{frame::WriteRegisters(0xC088, words)});
  EXPECT_TRUE(calib.messages.isEmpty());
}

// A point takes 4 registers, two for the raw x and two for the true y, so neighbouring points of
// an input lie 4 apart. Between the last TVCC current point at 0xC0BC and the first NTC point at
// 0xC0D8 there is room for 24 registers more: the three output records of 8 registers each, which
// have buttons of their own.
TEST_F(CalibWindowTest, EveryPointButtonWritesItsInputAndEditAtItsRegisters) {
  const struct {
    const char* button;
    const char* edit;
    int input;  // CH1_ADC … NTC_ADC
    uint16_t reg;
  } points[] = {{"ButtonWriteCH1", "EditCH1Volt_X1", 0, 0xC000}, {"Button1", "EditCH1Volt_X2", 0, 0xC004},
                {"Button2", "EditCH2Volt_X1", 1, 0xC040},        {"Button3", "EditCH2Volt_X2", 1, 0xC044},
                {"Button4", "EditLoadVolt1", 2, 0xC080},         {"Button5", "EditLoadVolt2", 2, 0xC084},
                {"Button6", "EditLoadCurr1_X1", 3, 0xC088},      {"Button7", "EditLoadCurr1_X2", 3, 0xC08C},
                {"Button30", "EditLoadCurr1_X3", 3, 0xC090},     {"Button31", "EditLoadCurr1_X4", 3, 0xC094},
                {"Button32", "EditLoadCurr2_X1", 3, 0xC098},     {"Button33", "EditLoadCurr2_X2", 3, 0xC09C},
                {"Button34", "EditLoadCurr2_X3", 3, 0xC0A0},     {"Button35", "EditLoadCurr2_X4", 3, 0xC0A4},
                {"Button8", "EditTVCCVolt1", 4, 0xC0A8},         {"Button9", "EditTVCCVolt2", 4, 0xC0AC},
                {"Button28", "EditTVCCCurr_X1", 5, 0xC0B0},      {"Button29", "EditTVCCCurr_X2", 5, 0xC0B4},
                {"Button36", "EditTVCCCurr_X3", 5, 0xC0B8},      {"Button37", "EditTVCCCurr_X4", 5, 0xC0BC},
                {"Button16", "EditNTCRes1", 6, 0xC0D8},          {"Button11", "EditNTCRes2", 6, 0xC0DC},
                {"Button39", "EditNTCRes3", 6, 0xC0E0},          {"Button40", "EditNTCRes4", 6, 0xC0E4}};
  // Gives each input its own value, from 1000.25 for CH1 to 7001.75 for NTC, so a button wired to
  // the wrong input shows up. The products are exact in a float.
  for (int i = 0; i <= int(RawInput::Ntc); ++i) raw.*RawReading(RawInput(i)) = 1000.25f * float(i + 1);
  emit link.linkEvent(raw);
  for (const auto& p : points) {
    // The blanks around the number must be ignored when the edit is read.
    calib.Type(p.edit, QStringLiteral(" 2.5 "));
    link.Clear();
    calib.Click(p.button);
    ASSERT_EQ(link.requests().size(), 1u) << p.button;
    EXPECT_EQ(Last().kind, Kind::WriteBlock) << p.button;
    EXPECT_EQ(Last().reg, p.reg) << p.button;
    EXPECT_EQ(Last().values, Floats({1000.25f * float(p.input + 1), 2.5f})) << p.button;
  }
  // The capture leaves the application's copy alone.
  EXPECT_EQ(calib.copy().ch1[0], (CalibRecord{}));
}

// An output record is written whole from its edits, X and Y alternating. The TVCC record holds
// four floats in 8 registers, while a DAC record holds eight 16-bit integers.
TEST_F(CalibWindowTest, OutputRecordsAndSetButtons) {
  // The initial texts of the TVCC group.
  calib.Click("ButtonWriteCalibTVCC");
  EXPECT_EQ(Last().reg, CALIB_TVCC_SET);
  EXPECT_EQ(Last().values, Floats({127.0f, 1.26f, 36.0f, 4.44f}));

  // 1002.9 is cut to 1002 on its way into the record, not rounded to 1003.
  const char* dacVolt[] = {"500", "1002.9", "1500", "3010", "2500", "5020", "3500", "7031"};
  const char* names[] = {"EditDACVolt_X1", "EditDACVolt_Y1", "EditDACVolt_X2", "EditDACVolt_Y2",
                         "EditDACVolt_X3", "EditDACVolt_Y3", "EditDACVolt_X4", "EditDACVolt_Y4"};
  for (int i = 0; i < 8; ++i) calib.Type(names[i], QString::fromLatin1(dacVolt[i]));
  calib.Click("ButtonDACVolt");
  EXPECT_EQ(Last().reg, CALIB_DAC_VOLT);
  EXPECT_EQ(Last().values, (std::vector<uint16_t>{500, 1002, 1500, 3010, 2500, 5020, 3500, 7031}));

  calib.Type("EditDACCurr_Y1", QStringLiteral("-12.7"));
  calib.Type("EditDACCurr_Y4", QStringLiteral("20000"));
  calib.Click("ButtonDACCurr");
  EXPECT_EQ(Last().reg, CALIB_DAC_CURR);
  // The edits that were not typed into keep their initial texts, 300, 800, 2500 and 3500 for X and
  // 0 for Y. -12.7 is cut to -12, which is 0xFFF4.
  EXPECT_EQ(Last().values, (std::vector<uint16_t>{300, 0xFFF4, 800, 0, 2500, 0, 3500, 20000}));

  // Set buttons, each in order; no line.
  const QStringList before = calib.Log();
  link.Clear();
  calib.Type("EditDACCurr_X4", QStringLiteral("4095"));
  // Takes two set buttons from each of the three groups. They send the code in their X edit as a
  // single register write: 500 was typed above, 127 and 36 are initial texts.
  for (const char* b : {"Button15", "Button18", "Button19", "Button25", "Button22", "Button27"}) calib.Click(b);
  EXPECT_EQ(link.frames(),
            (std::vector<Bytes>{frame::WriteRegister(TVCC_RAW, 127), frame::WriteRegister(TVCC_RAW, 36),
                                frame::WriteRegister(DAC_VOLT_RAW, 500), frame::WriteRegister(DAC_VOLT_RAW, 3500),
                                frame::WriteRegister(DAC_CURR_RAW, 300), frame::WriteRegister(DAC_CURR_RAW, 4095)}));
  for (const auto& r : link.requests()) EXPECT_EQ(r.lane, Lane::InOrder);
  EXPECT_EQ(calib.Log(), before);
}

TEST_F(CalibWindowTest, FloatsAreReadAndFilledInTheUsersLocale) {
  calib.setLocale(QLocale(QLocale::German));
  calib.Type("EditTVCC_Y1", QStringLiteral("1,26"));
  // A decimal point must work in a German window too. There the point is the group separator, and
  // reading it as one would turn 4.44 into 444.
  calib.Type("EditTVCC_Y2", QStringLiteral("4.44"));
  calib.Click("ButtonWriteCalibTVCC");
  EXPECT_EQ(Last().values, Floats({127.0f, 1.26f, 36.0f, 4.44f}));
  CalibrationCopy block;
  block.tvccSet = {127, 1.26f, 36, 4.44f};
  // The block becomes the window's copy, and Button38 fills the edits from that copy using the
  // window's locale: 1,260 with a comma, while the code stays a plain 127.
  emit link.linkEvent(block);
  calib.Click("Button38");
  EXPECT_EQ(calib.Edit("EditTVCC_Y1")->text(), QStringLiteral("1,260"));
  EXPECT_EQ(calib.Edit("EditTVCC_X1")->text(), QStringLiteral("127"));
}

// What is accepted depends on the button. 1e39 is a proper number but lies beyond a float's range
// of about 3.4e38. A set button wants an integer, so 12.5 is refused, and it takes codes up to
// 65535. The same edits written as a record may have a fraction, but have to fit a signed word, so
// 40000 is refused there.
TEST_F(CalibWindowTest, ATextThatIsNoNumberNamesTextAndFieldAndSendsNothing) {
  const struct {
    const char* edit;
    const char* text;
    const char* button;
    const char* message;
  } cases[] = {
      {"EditLoadCurr1_X3", "abc", "Button30", "负载电流1(120mA档) 第3点：“abc”不是有效的数值"},
      {"EditCH1Volt_X1", "", "ButtonWriteCH1", "CH1电压(V) 校准点1：“”不是有效的数值"},
      {"EditNTCRes2", "1e39", "Button11", "NTC标定电阻(KΩ) 校准点2：“1e39”不是有效的数值"},
      {"EditTVCC_X1", "12.5", "Button15", "校准TVCC设置（0-127）电压 第1点：“12.5”不是有效的整数值"},
      {"EditDACVolt_X2", "70000", "Button21", "校准DAC(0-4095)输出电压 第2点：“70000”超出范围 -32768 … 65535"},
      {"EditTVCC_Y2", "4,4,4", "ButtonWriteCalibTVCC", "实测电压(V) 第2点：“4,4,4”不是有效的数值"},
      {"EditDACVolt_Y3", "40000", "ButtonDACVolt", "实测电压（mV) 第3点：“40000”超出范围 -32768 … 32767"},
      {"EditDACCurr_X1", "x", "ButtonDACCurr", "校准DAC（0-4095）输出电流 第1点：“x”不是有效的数值"},
  };
  const QStringList before = calib.Log();
  for (const auto& c : cases) {
    // The old text goes back after each case so that only one edit is bad at a time. If 70000
    // stayed in EditDACVolt_X2, the later case for ButtonDACVolt would have two wrong fields and
    // could name the other one.
    const QString old = calib.Edit(c.edit)->text();
    calib.Type(c.edit, QString::fromUtf8(c.text));
    calib.messages.clear();
    calib.Click(c.button);
    // Comparing the whole list also checks that a click raises exactly one message.
    EXPECT_EQ(calib.messages, QStringList{QString::fromUtf8(c.message)}) << c.edit;
    calib.Type(c.edit, old);
  }
  // Checked once after all cases: a refused text sends no request, and the point is not logged
  // either.
  EXPECT_TRUE(link.requests().empty());
  EXPECT_EQ(calib.Log(), before);
}

// Pressed faster than the instrument answers, on a link that holds replies
// as the real one does: every point goes, one after the other, and the log
// says what became of each.
TEST_F(CalibWindowTest, PointsPressedWhileOneIsPendingWaitTheirTurn) {
  link.HoldReplies(true);
  Raw(RawInput::Ch1, 10.0f);
  calib.Click("ButtonWriteCH1");
  calib.Click("Button1");
  calib.Click("Button2");
  calib.Click("Button17");
  // The first write is out and pending, the other three wait behind it. None is dropped, though
  // two of them go to the same input.
  ASSERT_EQ(link.frames().size(), 1u);
  EXPECT_EQ(link.inOrderWaiting(), 3u);
  // A point is logged when its button is pressed, even while its write still waits. The open
  // command adds no line of its own, so four clicks leave three lines. Only CH1 was given a
  // reading, which is why the CH2 point shows x1=0.000.
  EXPECT_EQ(calib.Log().mid(calib.Log().size() - 3),
            (QStringList{QStringLiteral("CH1电压校准点1: x1=10.000, y1=0.000"),
                         QStringLiteral("CH1电压校准点2: x2=10.000, y2=10.000"),
                         QStringLiteral("CH2电压校准点1: x1=0.000, y1=0.000")}));
  // Whatever became of one, the next follows, and the log says what failed.
  ASSERT_TRUE(link.Reply(Outcome::Answered));
  ASSERT_TRUE(link.Reply(Outcome::TimedOut));
  // Each reply ends the pending write and lets the next one out, so the second reply belongs to
  // 0xC004. The exception that follows adds nothing from its completion, because its line comes
  // from the exception event.
  EXPECT_EQ(calib.LastLine(), QStringLiteral("写入失败. 寄存器0xC004, 仪器无应答"));
  ASSERT_TRUE(link.Reply(Outcome::Exception));
  ASSERT_TRUE(link.Reply(Outcome::LinkDown));
  EXPECT_EQ(calib.LastLine(), QStringLiteral("写入失败. 寄存器0xBFFF, 连接已断开"));
  // With four writes answered there is nothing left pending.
  EXPECT_FALSE(link.Reply());
  std::vector<uint16_t> regs;
  // The register sits at byte offset 2 in both block and single write frames, so the same
  // expression reads all four.
  for (const Bytes& f : link.frames()) regs.push_back(GetU16(&f[2]));
  EXPECT_EQ(regs, (std::vector<uint16_t>{0xC000, 0xC004, 0xC040, CALIB_CTRL}));
  for (const auto& r : link.requests()) EXPECT_EQ(r.lane, Lane::InOrder);
}

// The confirmation lines come from link events, with the range limits of the log applied: 0xC0E0
// and 0x0084 leave no line. An exception prints its function with the high bit set, so 0x10
// becomes 0x90, and only functions 0x03, 0x06 and 0x10 from this list are shown.
TEST_F(CalibWindowTest, TheLogShowsConfirmationsAndExceptionReplies) {
  const int start = calib.Log().size();
  emit link.linkEvent(WriteConfirmed{0x10, 0xC0E0, 4});
  emit link.linkEvent(WriteConfirmed{0x10, 0xC0DF, 1});
  emit link.linkEvent(WriteConfirmed{0x06, 0xBFFF, 1});
  emit link.linkEvent(WriteConfirmed{0x06, 0x0084, 127});
  emit link.linkEvent(ExceptionReply{0x03, 2});
  emit link.linkEvent(ExceptionReply{0x06, 3});
  emit link.linkEvent(ExceptionReply{0x10, 2});
  emit link.linkEvent(ExceptionReply{0x64, 1});  // not the calibration log's business
  EXPECT_EQ(calib.Log().mid(start),
            (QStringList{QStringLiteral("写入成功. 10H指令, 寄存器0xC0DF"),
                         QStringLiteral("写入成功. 06H指令, 寄存器0xBFFF = 0x0001"), QStringLiteral("执行异常 0x83"),
                         QStringLiteral("执行异常 0x86"), QStringLiteral("执行异常 0x90")}));
  // The last NTC points lie past the confirmed range: the window's own write
  // there is confirmed from its completion.
  calib.Click("Button39");
  EXPECT_EQ(calib.LastLine(), QStringLiteral("写入成功. 10H指令, 寄存器0xC0E0"));
}

TEST_F(CalibWindowTest, ReadBackReportsTheBlockAndFillsTheEdits) {
  // Before any read-back the copy is zeros.
  calib.Click("Button38");
  EXPECT_EQ(calib.Edit("EditCH1Volt_X1")->text(), QStringLiteral("0.000"));
  EXPECT_EQ(calib.Edit("EditTVCC_X1")->text(), QStringLiteral("0"));
  EXPECT_EQ(calib.Edit("EditDACVolt_Y4")->text(), QStringLiteral("0"));

  // Answered without the block (a reply the decoder refused).
  calib.Click("Button12");
  EXPECT_EQ(Last().kind, Kind::Read);
  EXPECT_EQ(Last().reg, 0xC000);
  // The whole block is read in one request: 128 registers for the two channels, 64 for load and
  // TVCC inputs, 24 for the output records and 16 for NTC make 232.
  EXPECT_EQ(Last().count, 232);
  EXPECT_EQ(calib.LastLine(), QStringLiteral("读校准参数失败, 回复不是完整的校准参数块"));

  // The block arrives before the read's completion, as on the link.
  link.answer = [&](const test::FakeLink::Request&) -> std::optional<Completion> {
    emit link.linkEvent(SimDefaultBlock());
    return Completion{};
  };
  // Empties the log of its earlier lines so that it can be compared with the report as a whole.
  calib.ButtonClearClick();
  calib.Click("Button12");
  EXPECT_EQ(calib.Log(), GoldenLines());
  EXPECT_EQ(calib.copy().dac10V[1], -10000);
  calib.Click("Button38");
  // The block holds 14 * 32767 / 32768, about 13.9996, which three decimals show as 14.000.
  EXPECT_EQ(calib.Edit("EditCH1Volt_X2")->text(), QStringLiteral("14.000"));
  EXPECT_EQ(calib.Edit("EditNTCRes4")->text(), QStringLiteral("200.000"));
  EXPECT_EQ(calib.Edit("EditTVCC_X2")->text(), QStringLiteral("3600"));
  EXPECT_EQ(calib.Edit("EditDACVolt_Y1")->text(), QStringLiteral("-10000"));
}

// The first range has to come from a block received earlier, since the copy starts as zeros.
// Unlike a captured point, this button changes the window's copy as well as writing it. Index 3
// divides by 8, so the CH2 values 1 and 8 become 0.125 and 1.
TEST_F(CalibWindowTest, CopyDerivesTheRangesAndWritesAllOfThem) {
  CalibrationCopy block;
  block.ch1[0] = {100, 0, 30000, 10};
  block.ch2[0] = {200, 1, 40000, 8};
  emit link.linkEvent(block);
  calib.Click("Button10");
  EXPECT_EQ(calib.LastLine(), QStringLiteral("复制X1档位的校准参数到其他档位"));
  EXPECT_EQ(calib.copy().ch1[1], (CalibRecord{100, 0, 30000, 5}));
  EXPECT_EQ(calib.copy().ch1[7], (CalibRecord{100, 0, 30000, 0.078125f}));
  EXPECT_EQ(calib.copy().ch2[3], (CalibRecord{200, 0.125f, 40000, 1}));
  EXPECT_EQ(Last().kind, Kind::WriteBlock);
  EXPECT_EQ(Last().reg, CALIB_CH1);
  // Both channels go out in one block: 2 channels * 8 ranges * 8 registers = 128. CH1's eighth
  // range starts at 7 * 8 = 56.
  ASSERT_EQ(Last().values.size(), 128u);
  const auto r8 = std::vector<uint16_t>(Last().values.begin() + 56, Last().values.begin() + 64);
  EXPECT_EQ(r8, Floats({100, 0, 30000, 0.078125f}));
}

// Open, close and initialise are single writes to the same register and differ only in the value:
// 1, 0 or the guard. Initialising asks first; a refusal is counted as a question but leaves no
// frame, so the list below holds three writes for four clicks.
TEST_F(CalibWindowTest, CalibrationModeAndTheGuardOfTheSettings) {
  calib.Click("Button17");
  calib.Click("Button20");
  AppSettings s;
  s.calibInitGuard = 0x1234;
  calib.LoadSettings(s);
  calib.answerYes = false;
  calib.Click("Button13");
  EXPECT_EQ(calib.questions.size(), 1);
  calib.answerYes = true;
  calib.Click("Button13");
  EXPECT_EQ(link.frames(), (std::vector<Bytes>{frame::WriteRegister(CALIB_CTRL, 1), frame::WriteRegister(CALIB_CTRL, 0),
                                               frame::WriteRegister(CALIB_CTRL, 0x1234)}));
  AppSettings out;
  calib.SaveSettings(out);
  EXPECT_EQ(out.calibInitGuard, 0x1234);
  // Loading settings that carry no guard brings back the default, so the 0x1234 loaded before does
  // not linger.
  calib.LoadSettings(AppSettings{});
  EXPECT_EQ(calib.initGuard(), kDefaultCalibInitGuard);
}

TEST_F(CalibWindowTest, WindowControlsCaptionsAndInitialTexts) {
  EXPECT_EQ(calib.windowTitle(), QStringLiteral("模拟量校准"));
  // The design's size, wider only when the log's lines would not fit.
  EXPECT_GE(calib.width(), 866);
  EXPECT_EQ(calib.height(), 469);
  auto* log = calib.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
  // The window is never shown in this test, so the layout has to be applied by hand before the
  // log's width means anything.
  calib.layout()->activate();
  EXPECT_GT(log->width(),
            log->fontMetrics().horizontalAdvance(QStringLiteral("写入成功. 06H指令, 寄存器0xC0DF = 0x0001")));
  EXPECT_TRUE(calib.windowFlags() & Qt::WindowStaysOnTopHint);
  auto* tabs = calib.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->currentWidget()->objectName(), QStringLiteral("TabSheetDC"));
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("输入模拟量"));
  EXPECT_EQ(tabs->tabText(1), QStringLiteral("输出模拟量"));
  EXPECT_EQ(tabs->tabText(2), QStringLiteral("清空校准参数"));
  // A new window's log already holds this one line, which is why other tests clear the log or
  // count from its current size.
  EXPECT_EQ(calib.Log(), QStringList{QStringLiteral("Memo1")});

  const struct {
    const char* edit;
    const char* text;
    const char* accessible;
  } edits[] = {{"EditCH1Volt_X2", "10.0", "CH1电压(V) 校准点2"},
               {"EditLoadCurr1_X3", "0", "负载电流1(120mA档) 第3点"},
               {"EditLoadCurr2_X4", "10.0", "负载电流2(1200mA档) 第4点"},
               {"EditNTCRes2", "0.02", "NTC标定电阻(KΩ) 校准点2"},
               {"EditNTCRes4", "100.0", "NTC标定电阻(KΩ) 校准点4"},
               {"EditTVCC_X2", "36", "校准TVCC设置（0-127）电压 第2点"},
               {"EditTVCC_Y1", "1.26", "实测电压(V) 第1点"},
               {"EditDACVolt_X3", "2500", "校准DAC(0-4095)输出电压 第3点"},
               {"EditDACCurr_X2", "800", "校准DAC（0-4095）输出电流 第2点"},
               {"EditDACCurr_Y4", "0", "实测电流 (uA) 第4点"}};
  for (const auto& e : edits) {
    ASSERT_NE(calib.Edit(e.edit), nullptr) << e.edit;
    EXPECT_EQ(calib.Edit(e.edit)->text(), QString::fromUtf8(e.text)) << e.edit;
    EXPECT_EQ(calib.Edit(e.edit)->accessibleName(), QString::fromUtf8(e.accessible)) << e.edit;
  }
  const struct {
    const char* button;
    const char* text;
  } buttons[] = {{"ButtonClear", "清屏"},        {"Button12", "读校准参数"},    {"Button38", "填充到编辑框"},
                 {"Button17", "打开校准"},       {"Button20", "关闭校准"},      {"Button13", "初始化校准参数"},
                 {"Button10", "复制到其他量程"}, {"ButtonWriteCH1", "校准点1"}, {"Button31", "第4点"},
                 {"Button40", "校准点4"},        {"Button18", "设置TVCC"},      {"Button27", "设置DAC"},
                 {"ButtonDACCurr", "写入"}};
  for (const auto& b : buttons) {
    ASSERT_NE(calib.Button(b.button), nullptr) << b.button;
    EXPECT_EQ(calib.Button(b.button)->text(), QString::fromUtf8(b.text)) << b.button;
  }
  // Counts the controls found in the window, so adding or removing one means changing these
  // totals. The edits are 24 for input points and 20 for outputs, of which 4 are TVCC and 16 DAC.
  int edits_ = 0, buttons_ = 0;
  for (auto* b : calib.findChildren<QPushButton*>()) {
    // A button is announced by its own caption, which has to stay in step when the caption
    // changes. An edit has no caption, so its name is built from the group and the point.
    EXPECT_EQ(b->accessibleName(), b->text()) << b->objectName().toStdString();
    ++buttons_;
  }
  for (auto* e : calib.findChildren<QLineEdit*>()) {
    EXPECT_FALSE(e->accessibleName().isEmpty()) << e->objectName().toStdString();
    ++edits_;
  }
  EXPECT_EQ(edits_, 24 + 20);
  EXPECT_EQ(buttons_, 5 + 24 + 1 + 10 + 3 + 1);
  QLabel* warning = calib.findChild<QLabel*>(QStringLiteral("LabelInitWarning"));
  EXPECT_EQ(warning->text(), QStringLiteral("初始化话后需要重新进行模拟量校准，否则误差很大"));
}

}  // namespace
}  // namespace korvato::testing
