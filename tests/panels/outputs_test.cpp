// The outputs panel: the waveform block, the DC outputs and the supply box,
// and the boxes whose text is no number.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "link/registers.h"
#include "panels/message_hook.h"
#include "panels/outputs_panel.h"
#include "udp_peer.h"

namespace korvato::testing {
namespace {

class OutputsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    peer.Attach(tcp);
    panel.SetLink(&tcp);
    panel.FillWaveformBoxes();
    old = SetMessageHook([this](QWidget*, const QString& text) { messages << text; });
  }
  void TearDown() override { SetMessageHook(old); }
  template <typename W>
  W* Find(const char* name) {
    return panel.findChild<W*>(QString::fromLatin1(name));
  }
  // Frames of one function code after the link had time to send them.
  std::vector<QByteArray> Sent(uint8_t fn, size_t atLeast) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.WithFunction(fn).size() >= atLeast; }, 2000))
        << "fewer than " << atLeast << " frames of function " << int(fn);
    QTest::qWait(50);
    return peer.WithFunction(fn);
  }
  TFormTcp tcp;
  UdpPeer peer;
  OutputsPanel panel;
  QStringList messages;
  MessageHook old;
};

TEST_F(OutputsTest, WaveformLevelsAndFrequencyTravelAsTheInstrumentReadsThem) {
  const struct {
    const char* vpp;
    const char* offset;
    const char* freq;
    int16_t low, high;
    uint16_t freqHi, freqLo;
  } cases[] = {{"10000", "0", "2000", -5000, 5000, 0, 2000},
               {"101", "0", "100000", -50, 50, 0x0001, 0x86A0},
               {"101", "-3", "7", -53, 47, 0, 7}};
  for (const auto& c : cases) {
    // Typed while the output is off, so that only the start sends.
    panel.ButtonWaveStopClick();
    Find<QComboBox>("ComboBoxDacVpp")->setCurrentText(QString::fromLatin1(c.vpp));
    Find<QComboBox>("ComboBoxDacOffset")->setCurrentText(QString::fromLatin1(c.offset));
    Find<QComboBox>("ComboBoxSqrFreq")->setCurrentText(QString::fromLatin1(c.freq));
    const size_t before = Sent(0x10, 0).size();
    panel.ButtonWaveStartClick();
    const auto frames = Sent(0x10, before + 1);
    ASSERT_EQ(frames.size(), before + 1);
    const QByteArray& f = frames.back();
    ASSERT_EQ(Word(f, 2), DAC_WAVE_MODE);
    ASSERT_EQ(Word(f, 4), 10);
    EXPECT_EQ(int16_t(Word(f, 7 + 4)), c.low) << c.vpp;
    EXPECT_EQ(int16_t(Word(f, 7 + 6)), c.high) << c.vpp;
    EXPECT_EQ(Word(f, 7 + 8), c.freqHi);
    EXPECT_EQ(Word(f, 7 + 10), c.freqLo);
    EXPECT_EQ(Word(f, 7 + 18), 1);  // on
  }
  EXPECT_EQ(Find<QLabel>("LabelDacState")->text(), QStringLiteral("输出已打开"));
}

TEST_F(OutputsTest, ABoxWithNoNumberShowsItsTextAndSendsNothing) {
  const char* boxes[] = {"ComboBoxDacVpp", "ComboBoxDacOffset", "ComboBoxSqrFreq", "ComboBoxDuty"};
  for (const char* box : boxes) {
    messages.clear();
    auto* b = Find<QComboBox>(box);
    const QString before = b->currentText();
    b->setCurrentText(QStringLiteral("12a"));
    panel.ButtonWaveStartClick();
    ASSERT_EQ(messages.size(), 1) << box;
    EXPECT_TRUE(messages[0].contains(QStringLiteral("12a"))) << box;
    b->setCurrentText(before);
  }
  QTest::qWait(100);
  EXPECT_TRUE(peer.WithFunction(0x10).empty());
  EXPECT_EQ(Find<QLabel>("LabelDacState")->text(), QStringLiteral("输出关闭"));
  EXPECT_FALSE(panel.outputOn());
}

TEST_F(OutputsTest, LevelsOutsideSixteenBitsAreRefused) {
  Find<QComboBox>("ComboBoxDacVpp")->setCurrentText(QStringLiteral("20000"));
  Find<QComboBox>("ComboBoxDacOffset")->setCurrentText(QStringLiteral("30000"));
  panel.ButtonWaveStartClick();
  EXPECT_EQ(messages.size(), 1);
  QTest::qWait(100);
  EXPECT_TRUE(peer.WithFunction(0x10).empty());
}

TEST_F(OutputsTest, DutyChangeWhileOffSendsNothingWhileOnRestarts) {
  Find<QComboBox>("ComboBoxDuty")->setCurrentText(QStringLiteral("30"));
  QTest::qWait(100);
  EXPECT_TRUE(peer.WithFunction(0x10).empty());
  panel.ButtonWaveStartClick();
  Find<QComboBox>("ComboBoxDuty")->setCurrentText(QStringLiteral("40"));
  const auto frames = Sent(0x10, 2);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(Word(frames[1], 7 + 12), 40);
  panel.ButtonWaveStopClick();
  EXPECT_EQ(Word(Sent(0x10, 3).back(), 7 + 18), 0);
  EXPECT_EQ(Find<QLabel>("LabelDacState")->text(), QStringLiteral("输出已关闭"));
}

TEST_F(OutputsTest, DcEditsReadTolerantly) {
  const struct {
    const char* text;
    uint16_t sent;
  } cases[] = {{"1500", 1500}, {"-2000", 0xF830}, {"abc", 0}, {"70000", 0}, {"", 0}};
  size_t n = 0;
  for (const auto& c : cases) {
    Find<QLineEdit>("EditDacInput")->setText(QString::fromLatin1(c.text));
    panel.ButtonDacVoltClick();
    const auto writes = Sent(0x06, ++n);
    ASSERT_EQ(writes.size(), n) << c.text;
    EXPECT_EQ(Word(writes.back(), 2), DAC_VOLT_MV);
    EXPECT_EQ(Word(writes.back(), 4), c.sent) << c.text;
  }
  // Only the first DC output had to switch the waveform off.
  EXPECT_EQ(peer.WithFunction(0x10).size(), 1u);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(OutputsTest, CurrentPresetFillsItsEditAndWrites) {
  QPushButton* preset = nullptr;
  for (auto* b : panel.findChildren<QPushButton*>())
    if (b->objectName() == QStringLiteral("ButtonDacCurr_21000")) preset = b;
  ASSERT_NE(preset, nullptr);
  preset->click();
  EXPECT_EQ(Find<QLineEdit>("EditDacCurr")->text(), QStringLiteral("21000"));
  const auto writes = Sent(0x06, 1);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(Word(writes[0], 2), DAC_CURR_UA);
  EXPECT_EQ(Word(writes[0], 4), 21000);
  EXPECT_EQ(OutputsPanel::VoltagePresets().size(), 31);
  EXPECT_EQ(OutputsPanel::CurrentPresets().size(), 31);
}

TEST_F(OutputsTest, TvccBox) {
  auto* tvcc = Find<QComboBox>("ComboBoxTVCC");
  EXPECT_EQ(tvcc->currentText(), QStringLiteral("3.3"));
  const struct {
    const char* text;
    int sent;  // -1: refused
  } cases[] = {{"3.3", 3300}, {"0", 0}, {"2.8", 2800}, {"", -2}, {"3,3x", -1}, {"-1", -1}};
  size_t n = 0;
  for (const auto& c : cases) {
    messages.clear();
    tvcc->setCurrentText(QString::fromLatin1(c.text));
    panel.ComboBoxTVCCSelect();
    if (c.sent >= 0) {
      const auto writes = Sent(0x06, ++n);
      ASSERT_EQ(writes.size(), n) << c.text;
      EXPECT_EQ(Word(writes.back(), 2), TVCC_SET_MV);
      EXPECT_EQ(Word(writes.back(), 4), c.sent) << c.text;
    } else {
      EXPECT_EQ(messages.size(), c.sent == -1 ? 1 : 0) << c.text;
    }
  }
  QTest::qWait(100);
  EXPECT_EQ(peer.WithFunction(0x06).size(), n);
}

TEST_F(OutputsTest, BoxesAfterStartUp) {
  const struct {
    const char* box;
    int count;
    const char* selected;
  } cases[] = {{"ComboBoxWaveType", 4, "1-正弦波"}, {"ComboBoxDacVpp", 201, "10000"},
               {"ComboBoxDacOffset", 201, "0"},     {"ComboBoxSqrFreq", 128, "2000"},
               {"ComboBoxDuty", 101, "50"},         {"ComboBoxSqrCount", 19, "无限（循环输出）"}};
  for (const auto& c : cases) {
    auto* b = Find<QComboBox>(c.box);
    EXPECT_EQ(b->count(), c.count) << c.box;
    EXPECT_EQ(b->currentText(), QString::fromUtf8(c.selected)) << c.box;
  }
  EXPECT_EQ(Find<QComboBox>("ComboBoxSqrFreq")->currentIndex(), 110);
}

}  // namespace
}  // namespace korvato::testing
