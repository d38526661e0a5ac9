// The windows against the simulated instrument, over UDP on loopback or USB
// on a pty: what the controls write, and what the replies show.
#include <qcustomplot.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

#include "app_harness.h"
#include "link/registers.h"
#include "panels/indicator.h"
#include "panels/outputs_panel.h"

namespace korvato::testing {
namespace {

// Fixture for the tests that need the simulator. A test acts through the window's controls, then
// checks the instrument's side through probe_, or through the request log when the order of writes
// matters.
class LiveTest : public AppHarness {
 protected:
  void SetUp() override {
    if (!SimProcess::Available()) GTEST_SKIP() << "korvato-sim is not built";
  }
  // Polls because the window's write arrives some time after the click. ReadRegister gives an
  // empty optional when no usable reply comes, and that equals no value, so a failed read only
  // means another try.
  bool RegisterBecomes(uint16_t reg, uint16_t value) {
    return WaitUntil([&] { return probe_->ReadRegister(reg) == value; });
  }
  // Index of the first request log line matching `pattern`, from `from` on.
  int LogIndex(const QString& pattern, int from = 0) {
    const QStringList log = sim_.RequestLog();
    const QRegularExpression re(pattern);
    // The pattern may match anywhere in a line. The index counts from the start of the whole log
    // even when the search starts later, so two results can be compared to tell which request came
    // first.
    for (int i = from; i < log.size(); ++i)
      if (re.match(log[i]).hasMatch()) return i;
    return -1;
  }
};

// The subscriptions receive decoded values as the panel does, so each label is compared with the
// number it should show, not with a fixed reading.
TEST_F(LiveTest, MeasurementRepliesFillTheLabels) {
  StartWithSim();
  QVector<float> values, raw;
  QObject ctx;
  Subscribe<Measurements>(&app_->tcp, &ctx, [&](const Measurements& m) {
    values = {m.ch1Volt, m.ch2Volt, m.loadVolt, m.loadCurr, m.tvccVolt, m.tvccCurr, m.ntcRes, m.ntcTemp};
  });
  Subscribe<RawAdc>(&app_->tcp, &ctx, [&](const RawAdc& r) {
    raw = {r.ch1, r.ch2, r.loadVolt, r.loadCurr, r.tvccVolt, r.tvccCurr, r.ntc};
  });
  // TVCC at 3.3 V so that the readings are not all zero.
  ASSERT_TRUE(probe_->WriteRegister(TVCC_SET_MV, 3300));
  // Without automatic refresh nothing is polled: the design text stays.
  QTest::qWait(300);
  EXPECT_EQ(Find<QLabel>("LabelTVCC_Volt")->text(), QStringLiteral("100"));
  EXPECT_TRUE(values.isEmpty());
  QTest::mouseClick(Find<QPushButton>("ButtonStartDSO"), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return !values.isEmpty() && !raw.isEmpty(); }));
  // Freeze the panel, then compare with the last decoded values.
  QTest::mouseClick(Find<QPushButton>("ButtonStopDSO"), Qt::LeftButton);
  // A reply to a request already sent may still come in after the stop. The pause lets it arrive
  // before labels and vectors are compared.
  QTest::qWait(300);
  const struct {
    const char* label;
    const char* format;
    int index;
  } shown[] = {{"LabelCH1_Volt", "%8.3fV", 0},   {"LabelCH2_Volt", "%8.3fV", 1},  {"LabelLoad_Volt", "%8.2fV", 2},
               {"LabelLoad_Curr", "%8.2fmA", 3}, {"LabelTVCC_Volt", "%8.3fV", 4}, {"LabelTVCC_Curr", "%8.3fmA", 5},
               {"LabelNTC_Res", "%8.3fKΩ", 6},   {"LabelNTC_Temp", "%8.2f℃", 7}};
  for (const auto& s : shown)
    EXPECT_EQ(Find<QLabel>(s.label)->text(), QString::asprintf(s.format, double(values[s.index]))) << s.label;
  const char* rawLabels[] = {"LabelCH1_Adc",       "LabelCH2_Adc",       "LabelLoad_Volt_Adc", "LabelLoad_Curr_Adc",
                             "LabelTVCC_Volt_Adc", "LabelTVCC_Curr_Adc", "LabelNTC_Adc"};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(Find<QLabel>(rawLabels[i])->text(), QString::asprintf("%8.1f", double(raw[i]))) << rawLabels[i];
  EXPECT_NEAR(values[4], 3.3, 0.05);
  app_->form1.grab().save(QStringLiteral(KORVATO_TEST_OUTPUT "/main-window.png"));
}

// With D1 to D8 driven low, only bits 0 and 9 of the input word are set: 0x0001 + 0x0200 = 0x0201.
// D9 lies in the second byte, so a panel that used just the low byte would leave its lamp dark.
TEST_F(LiveTest, LiveWord0201PaintsD0AndD9) {
  StartWithSim();
  // D1 … D8 as outputs at level 0; D0 and D9 stay inputs, which read high.
  for (int n = 1; n <= 8; ++n) ASSERT_TRUE(probe_->WriteRegister(uint16_t(GPIO_DIR_D0 + n), 1));
  QTest::mouseClick(Find<QPushButton>("ButtonStartDSO"), Qt::LeftButton);
  auto lit = [&](int n) { return Find<Indicator>(QStringLiteral("ShapeX%1").arg(n))->lit(); };
  // Lamps 0 and 9 must light first: until a reading has been painted, dark lamps at 1 to 8 would
  // prove nothing.
  ASSERT_TRUE(WaitUntil([&] { return lit(0) && lit(9); }));
  for (int n = 1; n <= 8; ++n) {
    EXPECT_FALSE(lit(n)) << n;
    EXPECT_EQ(Find<Indicator>(QStringLiteral("ShapeX%1").arg(n))->color(), QColor(Qt::gray));
  }
  EXPECT_EQ(Find<Indicator>("ShapeX9")->color(), QColor(Qt::red));
}

TEST_F(LiveTest, GpioButtonsAndDirectionBoxes) {
  StartWithSim();
  auto* d3 = Find<QToolButton>("SpeedButtonY3");
  QTest::mouseClick(d3, Qt::LeftButton);
  EXPECT_TRUE(WaitUntil([&] { return probe_->ReadCoil(3) == true; }));
  QTest::mouseClick(d3, Qt::LeftButton);
  // ReadCoil returns an optional, and an empty one is not equal to false, so a missing reply
  // cannot pass for a coil that is off.
  EXPECT_TRUE(WaitUntil([&] { return probe_->ReadCoil(3) == false; }));

  auto* dir9 = Find<QCheckBox>("CheckBoxD9");
  dir9->click();
  EXPECT_TRUE(dir9->isChecked());
  EXPECT_TRUE(RegisterBecomes(0x0149, 1));
  dir9->click();
  EXPECT_TRUE(RegisterBecomes(0x0149, 0));
}

TEST_F(LiveTest, VoltagePresetWithOutputOffSwitchesTheWaveformOffFirst) {
  StartWithSim();
  QTest::mouseClick(Find<QPushButton>("ButtonStartDSO"), Qt::LeftButton);  // readings polled
  auto* state = Find<QLabel>("LabelDacState");
  EXPECT_EQ(state->text(), QStringLiteral("输出关闭"));
  QPushButton* preset = nullptr;
  for (auto* b : app_->form1.findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("-2000")) preset = b;
  ASSERT_NE(preset, nullptr);
  QTest::mouseClick(preset, Qt::LeftButton);
  EXPECT_EQ(Find<QComboBox>("ComboBoxWaveType")->currentIndex(), 0);
  EXPECT_EQ(state->text(), QStringLiteral("输出已打开"));
  // -2000 mV in an unsigned 16-bit register is 65536 - 2000 = 63536, or 0xF830; the log pattern
  // below has the same number in decimal. This write is expected after the waveform block, so the
  // block can be read without another wait.
  ASSERT_TRUE(RegisterBecomes(DAC_VOLT_MV, 0xF830));
  const auto block = probe_->ReadRegisters(DAC_WAVE_MODE, 10);
  ASSERT_TRUE(block);
  const std::vector<uint16_t> want = {1, 0, uint16_t(-5000), 5000, 0, 2000, 50, 0, 0, 1};
  EXPECT_EQ(*block, want);
  int dc = -1;
  // For function 0x06 the log's n is the value written, for 0x10 the number of registers. dc is
  // assigned inside the wait and so keeps the index of the match.
  EXPECT_TRUE(WaitUntil([&] { return (dc = LogIndex(QStringLiteral("fn=0x06 start=0x0081 n=63536"))) >= 0; }));
  const int waveform = LogIndex(QStringLiteral("fn=0x10 start=0x0100 n=10"));
  // Without this check a missing block, at index -1, would still satisfy the comparison below.
  EXPECT_GE(waveform, 0);
  EXPECT_GT(dc, waveform);
  // The DC output reaches CH1 and the load on the next readings.
  // One reading block carries all three; a block read before the load had
  // settled may show CH1 first.
  auto text = [&](const char* label) { return Find<QLabel>(label)->text(); };
  EXPECT_TRUE(WaitUntil([&] {
    return text("LabelCH1_Volt") == QStringLiteral("  -2.000V") && text("LabelLoad_Volt") == QStringLiteral("   -2.00V") &&
           text("LabelLoad_Curr") == QStringLiteral("   -2.00mA");
  })) << text("LabelCH1_Volt").toStdString() << " | " << text("LabelLoad_Volt").toStdString() << " | "
      << text("LabelLoad_Curr").toStdString();
}

// Each voltage differs from the one before, so a round cannot pass on the value left by the
// previous one: 3300, then 0, then 1800.
TEST_F(LiveTest, TvccBoxWritesMillivolts) {
  StartWithSim();
  auto* tvcc = Find<QComboBox>("ComboBoxTVCC");
  for (const auto& [text, mv] : {std::pair{"3.3", 3300}, {"0", 0}, {"1.8", 1800}}) {
    const int i = tvcc->findText(QString::fromLatin1(text));
    ASSERT_GE(i, 0);
    tvcc->setCurrentIndex(i);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test has to
    // emit it.
    emit tvcc->activated(i);
    EXPECT_TRUE(RegisterBecomes(TVCC_SET_MV, uint16_t(mv))) << text;
  }
}

// The current gain scales the chart only in the high-side mode. The gain is set before the mode
// here, so the switch must pick up a choice made earlier: 1500 mA at index 1, then 150 at index 0.
TEST_F(LiveTest, HighSideCurrentModeRescalesTheChart) {
  StartWithSim();
  auto* gain = Find<QComboBox>("ComboBoxCurrGain");
  auto* mode = Find<QComboBox>("ComboBoxDSO_Mode");
  auto* chart = Find<QCustomPlot>("Chart1");
  const QCPRange before = chart->yAxis->range();
  gain->setCurrentIndex(1);  // "1.2A" while in "示波器": written, axes alone
  EXPECT_TRUE(RegisterBecomes(CURR_GAIN, 1));
  EXPECT_EQ(chart->yAxis->range(), before);

  mode->setCurrentIndex(1);  // "高侧电流"
  EXPECT_EQ(chart->yAxis->range(), QCPRange(-10, 1500));
  EXPECT_EQ(chart->yAxis->label(), QStringLiteral("(mA)"));
  EXPECT_EQ(chart->yAxis2->range(), QCPRange(-2, 36));
  EXPECT_FALSE(Find<QWidget>("Radio_CH1Gain")->isEnabled());
  EXPECT_FALSE(Find<QWidget>("Radio_CH2Gain")->isEnabled());
  EXPECT_TRUE(RegisterBecomes(DSO_MODE, 1));
  gain->setCurrentIndex(0);
  EXPECT_EQ(chart->yAxis->range(), QCPRange(-10, 150));

  mode->setCurrentIndex(0);
  EXPECT_TRUE(Find<QWidget>("Radio_CH1Gain")->isEnabled());
  EXPECT_EQ(chart->yAxis->label(), QStringLiteral("(V)"));
  EXPECT_EQ(chart->yAxis->range(), QCPRange(-14, 14));
  EXPECT_TRUE(RegisterBecomes(DSO_MODE, 0));
}

// USB on a pty: after three unanswered capture requests the watchdog opens
// the port again and sends both ranges and the capture start once more.
TEST_F(LiveTest, WatchdogRestartsAfterUnansweredReads) {
  StartWithSim(/*usbOnPty=*/true);
  const ConnectionWatchdog& dog = app_->form1.watchdog();
  ASSERT_TRUE(WaitUntil([&] { return dog.step() == 4 && app_->tcp.serialOpen(); }, 20000));
  ASSERT_TRUE(WaitUntil([&] { return app_->tcp.failureCount() == 0 && LogIndex("pty fn=0x03 start=0x0008") >= 0; }));

  sim_.SetSilent(true);
  ASSERT_TRUE(WaitUntil([&] { return dog.step() == 0; }, 10000));
  EXPECT_GE(app_->tcp.failureCount(), 3);
  // Searching from this index leaves out the range and start writes that the first connection
  // logged.
  const int restartAt = sim_.RequestLog().size();
  sim_.SetSilent(false);
  ASSERT_TRUE(WaitUntil([&] { return dog.step() == 4 && app_->tcp.failureCount() == 0; }, 20000));
  // The capture start is expected last, so once it is logged the two range writes can be looked up
  // without waiting.
  ASSERT_TRUE(WaitUntil([&] { return LogIndex(QStringLiteral("pty fn=0x10 start=0x01FF n=16"), restartAt) >= 0; }));
  // The 16 registers of the start block run from 0x01FF to 0x020E and so include 0x0202 and
  // 0x0203. The function code 0x06 is what singles out the separate range writes.
  const int ch1 = LogIndex(QStringLiteral("pty fn=0x06 start=0x0202"), restartAt);
  const int ch2 = LogIndex(QStringLiteral("pty fn=0x06 start=0x0203"), restartAt);
  const int start = LogIndex(QStringLiteral("pty fn=0x10 start=0x01FF n=16"), restartAt);
  EXPECT_GE(ch1, 0);
  EXPECT_GT(ch2, ch1);
  EXPECT_GT(start, ch2);
}

}  // namespace
}  // namespace korvato::testing
