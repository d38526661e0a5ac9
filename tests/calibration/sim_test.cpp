// The calibration window end to end: the real link over UDP on loopback to a
// korvato-sim process, pressing the buttons as a technician would.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTest>
#include <bit>

#include "base/app_settings.h"
#include "calib_window.h"
#include "comm/tformtcp.h"
#include "link/registers.h"
#include "sim_block.h"
#include "sim_process.h"

namespace korvato::testing {
namespace {

using test::SimProcess;

// Runs the window on the real link against a simulator process of its own for each test. Replies
// come in through the event loop, so a test has to wait for a log line or a register value before
// it checks what a click did.
class CalibSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip raised here also keeps the test body from running, so a build without the simulator
    // reports skipped tests and not failures.
    if (!SimProcess::Available()) GTEST_SKIP() << "korvato-sim is not built";
    QLocale::setDefault(QLocale::c());
  }
  void Start(const QStringList& simArgs = {}) {
    ASSERT_TRUE(sim.Start(simArgs)) << sim.output().toStdString();
    tcp.SetInterface(Interface::Ethernet);
    // Both addresses are loopback, so broadcasts stay on this machine as well.
    tcp.SetInstrumentAddress(QStringLiteral("127.0.0.1"));
    tcp.SetBroadcastAddress(QStringLiteral("127.0.0.1"));
    tcp.SetScanPort(sim.udpPort());
    calib.SetLink(&tcp, &tcp);
  }
  // Registers as the instrument holds them now.
  std::vector<uint16_t> Read(uint16_t reg, uint16_t count) {
    // Stays unset until the completion runs; a failed read then stores an empty vector. The wait
    // below can so end at once on failure instead of running to its limit.
    std::optional<std::vector<uint16_t>> regs;
    tcp.Submit(Request::Read(reg, count), Lane::Mailbox, [&](const Completion& c) {
      regs = c.outcome == Outcome::Answered ? c.registers : std::vector<uint16_t>{};
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return regs.has_value(); }, 20000));
    return regs.value_or(std::vector<uint16_t>{});
  }
  float FloatAt(uint16_t reg) {
    const auto w = Read(reg, 2);
    // NaN compares unequal to every value, so a failed read also fails the caller's equality
    // check.
    return w.size() == 2 ? std::bit_cast<float>(uint32_t(w[0]) << 16 | w[1]) : NAN;
  }
  bool LogHas(const QString& line) {
    return QTest::qWaitFor([&] { return calib.Log().contains(line); }, 5000);
  }
  // Block writes the simulator took, in arrival order: their start registers.
  QStringList BlockWrites() {
    QStringList starts;
    // Matching function 0x10 leaves out reads and the single-register commands. The start register
    // is captured as four digits and put in upper case for the comparison.
    const QRegularExpression re(QStringLiteral("fn=0x10 start=0x([0-9A-Fa-f]{4})"));
    for (const QString& line : sim.RequestLog()) {
      const auto m = re.match(line);
      if (m.hasMatch()) starts << m.captured(1).toUpper();
    }
    return starts;
  }

  // Members are destroyed in reverse order: the window goes before the link it points to, and the
  // simulator last.
  SimProcess sim;
  TFormTcp tcp;
  CalibWindow calib;
};

TEST_F(CalibSimTest, ReadBackOfTheSimulatorsBlockPrintsTheGoldenText) {
  Start();
  calib.ButtonClearClick();
  calib.Click("Button12");
  // Waits for the number of lines and not for their content, so a wrong line shows up as a
  // difference in the next check and not as a timeout.
  ASSERT_TRUE(QTest::qWaitFor([&] { return calib.Log().size() >= GoldenLines().size(); }, 20000));
  EXPECT_EQ(calib.Log(), GoldenLines());
  // Fill, then copy the ranges: the simulator holds the derived ranges.
  calib.Click("Button38");
  EXPECT_EQ(calib.Edit("EditTVCC_X2")->text(), QStringLiteral("3600"));
  calib.Click("Button10");
  ASSERT_TRUE(LogHas(QStringLiteral("写入成功. 10H指令, 寄存器0xC000")));
  // The upper true value of the simulator's first range. Its own second range starts from 6.4, so
  // reading back 14 / 2 (times the same factor) proves that the copy was written. The last check
  // shows a raw x carried over unscaled.
  const float y2 = 14.0f * 32767.0f / 32768.0f;
  EXPECT_EQ(FloatAt(CALIB_CH1 + 8 + 6), y2 / 2);
  EXPECT_EQ(FloatAt(CALIB_CH2 + 56 + 6), y2 / 128);
  EXPECT_EQ(FloatAt(CALIB_CH2 + 56), 32768.0f);
}

TEST_F(CalibSimTest, ThreePointsPressedWithinOneMailboxWaitAllReachTheSimulatorInOrder) {
  Start();
  // The raw readings the decoder keeps.
  std::optional<RawAdc> raw;
  QObject ctx;
  Subscribe<RawAdc>(&tcp, &ctx, [&](const RawAdc& r) { raw = r; });
  // The raw readings arrive as an event while this reply is handled, so the subscription has to be
  // in place first. The points below take their x from them.
  Read(CH1_ADC, 18);
  ASSERT_TRUE(raw);
  calib.Type("EditCH1Volt_X1", QStringLiteral("0.5"));
  calib.Type("EditCH1Volt_X2", QStringLiteral("9.5"));
  calib.Type("EditCH2Volt_X1", QStringLiteral("-1.25"));
  // All three before the first reply could come back.
  calib.Click("ButtonWriteCH1");
  calib.Click("Button1");
  calib.Click("Button2");
  // Waiting for the last of the three is enough, because the writes are confirmed in the order
  // they were pressed.
  ASSERT_TRUE(LogHas(QStringLiteral("写入成功. 10H指令, 寄存器0xC040")));
  EXPECT_EQ(BlockWrites(), (QStringList{QStringLiteral("C000"), QStringLiteral("C004"), QStringLiteral("C040")}));
  EXPECT_EQ(FloatAt(CALIB_CH1), raw->ch1);
  EXPECT_EQ(FloatAt(CALIB_CH1 + 2), 0.5f);
  EXPECT_EQ(FloatAt(CALIB_CH1 + 4), raw->ch1);
  EXPECT_EQ(FloatAt(CALIB_CH1 + 6), 9.5f);
  EXPECT_EQ(FloatAt(CALIB_CH2), raw->ch2);
  EXPECT_EQ(FloatAt(CALIB_CH2 + 2), -1.25f);
  const QStringList log = calib.Log();
  const auto at = [&](const char* line) { return log.indexOf(QString::fromUtf8(line)); };
  // Each point is logged when it went out, before its confirmation.
  EXPECT_LT(at("写入成功. 10H指令, 寄存器0xC000"), at("写入成功. 10H指令, 寄存器0xC004"));
  EXPECT_LT(at("写入成功. 10H指令, 寄存器0xC004"), at("写入成功. 10H指令, 寄存器0xC040"));
}

TEST_F(CalibSimTest, InitialiseWithTheSimulatorsGuardResetsItsBlock) {
  Start();
  // 33.0 differs from the simulator's default of 36.3, so reading 36.3 after the initialisation
  // shows that the block was really reset.
  calib.Type("EditLoadVolt2", QStringLiteral("33.0"));
  calib.Click("Button5");
  ASSERT_TRUE(LogHas(QStringLiteral("写入成功. 10H指令, 寄存器0xC084")));
  EXPECT_EQ(FloatAt(CALIB_LOAD_VOLT + 6), 33.0f);
  calib.Click("Button13");
  EXPECT_EQ(calib.questions.size(), 1);
  ASSERT_TRUE(LogHas(QStringLiteral("写入成功. 06H指令, 寄存器0xBFFF = 0x5AA5")));
  EXPECT_EQ(FloatAt(CALIB_LOAD_VOLT + 6), 36.3f);
  // Open and close are commands too.
  calib.Click("Button17");
  ASSERT_TRUE(LogHas(QStringLiteral("写入成功. 06H指令, 寄存器0xBFFF = 0x0001")));
  EXPECT_EQ(Read(CALIB_CTRL, 1), std::vector<uint16_t>{1});
}

// The instrument refuses a guard it does not expect: the reply is function 0x06 with the high bit
// set, 0x86, and the 33.0 written just before stays in place.
TEST_F(CalibSimTest, AnotherGuardGetsTheExceptionLineAndLeavesTheBlock) {
  Start();
  AppSettings s;
  s.calibInitGuard = 0x1234;
  calib.LoadSettings(s);
  calib.Type("EditLoadVolt2", QStringLiteral("33.0"));
  calib.Click("Button5");
  calib.Click("Button13");
  ASSERT_TRUE(LogHas(QStringLiteral("执行异常 0x86")));
  EXPECT_EQ(FloatAt(CALIB_LOAD_VOLT + 6), 33.0f);
  // The output code set at once reaches the instrument.
  calib.Click("Button15");
  // Set buttons leave no line in the log, so the register itself is polled until it holds the code
  // 127 from the edit's initial text.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Read(TVCC_RAW, 1) == std::vector<uint16_t>{127}; }, 20000));
}

TEST_F(CalibSimTest, AWriteWithNoInstrumentSaysSo) {
  Start();
  // The simulator keeps running but stops answering, so both requests end by timeout. The read
  // shows that the window goes on working after a failed write.
  sim.SetSilent(true);
  calib.Click("Button20");
  EXPECT_TRUE(LogHas(QStringLiteral("写入失败. 寄存器0xBFFF, 仪器无应答")));
  calib.Click("Button12");
  EXPECT_TRUE(LogHas(QStringLiteral("读校准参数失败, 仪器无应答")));
}

}  // namespace
}  // namespace korvato::testing
