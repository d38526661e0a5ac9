// The oscilloscope panel as far as the main window uses it: the capture start
// block, the range set and offset shift on the axes, and a capture drawn.
#include <gtest/gtest.h>

#include <qcustomplot.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>

#include "link/limits.h"
#include "link/registers.h"
#include "panels/scope_panel.h"
#include "udp_peer.h"

namespace korvato::testing {
namespace {

class ScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    peer.Attach(tcp);
    scope.SetLink(&tcp);
    scope.ResetView();
  }
  template <typename W>
  W* Find(const char* name) {
    return scope.findChild<W*>(QString::fromLatin1(name));
  }
  QCustomPlot* chart() { return Find<QCustomPlot>("Chart1"); }
  QByteArray LastCaptureStart(size_t count) {
    QTest::qWaitFor([&] { return peer.WithFunction(0x10).size() >= count; }, 2000);
    const auto frames = peer.WithFunction(0x10);
    return frames.size() >= count ? frames.back() : QByteArray();
  }
  TFormTcp tcp;
  UdpPeer peer;
  ScopePanel scope;
};

TEST_F(ScopeTest, CaptureStartCarriesTheSetUpAndChecksAutoRefresh) {
  auto* ch2 = Find<QCheckBox>("CheckBoxEnCH2");
  const struct {
    bool ch2;
    uint16_t enable;
  } cases[] = {{true, 3}, {false, 1}};
  size_t n = 0;
  for (const auto& c : cases) {
    ch2->setChecked(c.ch2);
    scope.SetDsoMode(2);
    scope.CaptureStart();
    const QByteArray f = LastCaptureStart(++n);
    ASSERT_EQ(f.size(), 7 + 32 + 2);
    EXPECT_EQ(Word(f, 2), DSO_MODE);
    EXPECT_EQ(Word(f, 4), 16);
    const uint16_t want[16] = {2, 1, 1, 0, 0, 0, 0, 12, 0, 32767, 50, 0, 0, 0, c.enable, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Word(f, 7 + 2 * i), want[i]) << i;
  }
  EXPECT_TRUE(Find<QCheckBox>("CheckBoxAutoReadWave")->isChecked());
}

TEST_F(ScopeTest, RangeAndOffsetMoveTheAxis) {
  auto* group = Find<QWidget>("Radio_CH1Gain");
  auto buttons = group->findChildren<QRadioButton*>();
  ASSERT_EQ(buttons.size(), 8);
  buttons[1]->click();  // ±6.4V
  EXPECT_EQ(chart()->yAxis->range(), QCPRange(-6.4, 6.4));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !peer.WithFunction(0x06).empty(); }, 2000));
  EXPECT_EQ(Word(peer.WithFunction(0x06).back(), 2), CH1_GAIN);
  EXPECT_EQ(Word(peer.WithFunction(0x06).back(), 4), 1);
  Find<QScrollBar>("CH1_Offset")->setValue(100);
  EXPECT_NEAR(chart()->yAxis->range().lower, 0, 1e-9);
  EXPECT_NEAR(chart()->yAxis->range().upper, 12.8, 1e-9);
  // The range set keeps the offset: k = 50, span 12.8.
  scope.RangeSet(0);
  EXPECT_NEAR(chart()->yAxis->range().lower, 0, 1e-9);
  EXPECT_NEAR(chart()->yAxis->range().upper, 12.8, 1e-9);
}

TEST_F(ScopeTest, ACaptureIsDrawnWithItsTimeBaseAndStatistics) {
  Find<QComboBox>("ComboBoxFreq")->setCurrentIndex(14);       // 5M
  Find<QComboBox>("ComboBoxSampleSize")->setCurrentIndex(4);  // 16K
  auto samples = std::make_shared<std::vector<float>>(kSampleBuffer, 0.0f);
  for (size_t i = 0; i < 16384; ++i) (*samples)[i] = -1.0f - float(i % 7);  // wholly below 0 V
  scope.OfferCapture(samples);
  EXPECT_TRUE(scope.capturePending());
  EXPECT_TRUE(scope.TimerTCPTimer());
  EXPECT_FALSE(scope.capturePending());
  EXPECT_FALSE(scope.TimerTCPTimer());
  QCPGraph* ch1 = chart()->graph(0);
  ASSERT_EQ(ch1->data()->size(), 16384);
  EXPECT_DOUBLE_EQ(ch1->data()->begin()->key, 0);
  EXPECT_NEAR((ch1->data()->end() - 1)->key, 3276.6, 1e-6);
  EXPECT_EQ(Find<QLabel>("LabelMax1")->text(), QStringLiteral("-1.000"));
  EXPECT_EQ(Find<QLabel>("LabelMin1")->text(), QStringLiteral("-7.000"));
  EXPECT_EQ(Find<QLabel>("LabelDiff1")->text(), QStringLiteral("6.000"));
}

}  // namespace
}  // namespace korvato::testing
