// The oscilloscope panel as far as the main window uses it: the capture start
// block, the range set and offset shift on the axes, and a capture drawn; the
// logic analyser's chart.
#include <gtest/gtest.h>

#include <qcustomplot.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include "link/limits.h"
#include "link/registers.h"
#include "panels/logic_panel.h"
#include "panels/scope_panel.h"
#include "panels/trace_graph.h"
#include "udp_peer.h"

namespace korvato::testing {
namespace {

// A test works the panel's widgets or calls its methods, then checks either the frames that
// reached the UDP peer or the state of the axes, labels and boxes. Widgets are looked up by object
// name, so renaming one breaks these tests. The panel is given a pointer to the link and is
// declared last, so it is destroyed first, while the link still exists.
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
  // The count runs over the whole test, as earlier frames stay in the peer's list: a second start
  // has to wait for 2. If the wait runs out, the empty array makes the caller's size assertion
  // stop the test before a word is read.
  QByteArray LastCaptureStart(size_t count) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.WithFunction(0x10).size() >= count; }, 20000))
        << "fewer than " << count << " capture starts";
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
    // Seven bytes come before the data, then 16 words of two bytes, then two closing bytes: 41 in
    // all.
    ASSERT_EQ(f.size(), 7 + 32 + 2);
    EXPECT_EQ(Word(f, 2), DSO_MODE);
    EXPECT_EQ(Word(f, 4), 16);
    // The block starts at the mode register, so its first word is the 2 given to SetDsoMode. Word
    // 14 alone differs between the cases: 3 with CH2 ticked, 1 without.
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
  // Checked before waiting for the frame: the axis follows the click at once.
  EXPECT_EQ(chart()->yAxis->range(), QCPRange(-6.4, 6.4));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !peer.WithFunction(0x06).empty(); }, 20000));
  EXPECT_EQ(Word(peer.WithFunction(0x06).back(), 2), CH1_GAIN);
  // A button's position in the group is the value written, so the order of the buttons matters.
  EXPECT_EQ(Word(peer.WithFunction(0x06).back(), 4), 1);
  // At 50 the range is centred on 0 V. At 100 it moves up by half the 12.8 span, 6.4, so -6.4 to
  // 6.4 becomes 0 to 12.8.
  Find<QScrollBar>("CH1_Offset")->setValue(100);
  EXPECT_NEAR(chart()->yAxis->range().lower, 0, 1e-9);
  EXPECT_NEAR(chart()->yAxis->range().upper, 12.8, 1e-9);
  // The range set keeps the offset: k = 50, span 12.8.
  scope.RangeSet(0);
  // A shift added again to the shifted axis would give 6.4 to 19.2.
  EXPECT_NEAR(chart()->yAxis->range().lower, 0, 1e-9);
  EXPECT_NEAR(chart()->yAxis->range().upper, 12.8, 1e-9);
}

// The trace follows the thumb: both go down the screen as the value grows.
TEST_F(ScopeTest, OffsetBarsMoveTheTraceWithTheThumb) {
  scope.resize(900, 400);
  scope.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&scope));
  for (const char* name : {"CH1_Offset", "CH2_Offset"}) {
    auto* bar = Find<QScrollBar>(name);
    QCPAxis* axis = bar->objectName() == QStringLiteral("CH1_Offset") ? chart()->yAxis : chart()->yAxis2;
    // Pixel rows count from 0 at the top, so -1 lets the first value pass and the later ones are
    // compared with it.
    int lastThumb = -1;
    double lastTrace = -1;
    for (int value : {0, 50, 100}) {
      bar->setValue(value);
      chart()->replot();
      QStyleOptionSlider opt;
      // QScrollBar's own initStyleOption is protected, so the option is filled by hand. Without
      // upsideDown an inverted bar would report its thumb mirrored.
      opt.initFrom(bar);
      opt.orientation = Qt::Vertical;
      opt.minimum = bar->minimum();
      opt.maximum = bar->maximum();
      opt.sliderPosition = opt.sliderValue = bar->value();
      opt.pageStep = bar->pageStep();
      opt.upsideDown = bar->invertedAppearance();
      const int thumb =
          bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar).center().y();
      const double trace = axis->coordToPixel(0);  // where a 0 V trace is drawn
      EXPECT_GT(thumb, lastThumb) << name << " " << value;
      EXPECT_GT(trace, lastTrace) << name << " " << value;
      lastThumb = thumb;
      lastTrace = trace;
    }
    bar->setValue(50);
  }
}

// Each coupling button and statistics row stands next to its channel's
// caption; the time axis carries its unit.
TEST_F(ScopeTest, CouplingButtonsAndStatisticsRowsNameTheirChannel) {
  scope.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&scope));
  // Compares positions in the panel's coordinates, since the labels and controls may have
  // different parents. Of the captions whose centre lies within the widget's height, the rightmost
  // one left of it wins; with none the result is empty and the comparison fails.
  auto captionBefore = [&](QWidget* w) {
    // The nearest caption on the left in the same row.
    QString best;
    int bestX = -1;
    for (auto* l : scope.findChildren<QLabel*>()) {
      const QRect r(l->mapTo(&scope, QPoint()), l->size()), wr(w->mapTo(&scope, QPoint()), w->size());
      if (l->isVisible() && r.right() < wr.left() && r.center().y() > wr.top() && r.center().y() < wr.bottom() &&
          r.left() > bestX && (l->text() == QStringLiteral("CH1") || l->text() == QStringLiteral("CH2"))) {
        bestX = r.left();
        best = l->text();
      }
    }
    return best;
  };
  // The button numbers do not follow the channels: 22 and 23 are CH1, 29 and 24 are CH2.
  const struct {
    const char* name;
    const char* channel;
    const char* accessible;
  } controls[] = {{"Button22", "CH1", "CH1 AC"}, {"Button23", "CH1", "CH1 DC"}, {"Button29", "CH2", "CH2 AC"},
                  {"Button24", "CH2", "CH2 DC"}, {"LabelMin1", "CH1", nullptr}, {"LabelMin2", "CH2", nullptr}};
  for (const auto& c : controls) {
    auto* w = Find<QWidget>(c.name);
    EXPECT_EQ(captionBefore(w), QString::fromLatin1(c.channel)) << c.name;
    if (c.accessible) {
      EXPECT_EQ(w->accessibleName(), QString::fromLatin1(c.accessible)) << c.name;
    }
  }
  chart()->replot();
  EXPECT_EQ(chart()->xAxis->label(), QStringLiteral("ms"));  // the unit of the span in view, 1.3 ms
}

// Logic-analyser levels are labelled with whole numbers, one a level.
TEST(LogicPanelTest, LevelAxisHasWholeNumberTicks) {
  LogicPanel logic;
  logic.resize(600, 500);
  logic.FillDemo();
  auto* chart = logic.findChild<QCustomPlot*>(QStringLiteral("Chart2"));
  // The tick labels are built during a replot, so they are read after one.
  chart->replot();
  QStringList want;
  for (int n = 0; n <= 13; ++n) want << QString::number(n);
  EXPECT_EQ(chart->yAxis->tickVectorLabels().toList(), want);
}

TEST_F(ScopeTest, ACaptureIsDrawnWithItsTimeBaseAndStatistics) {
  Find<QComboBox>("ComboBoxFreq")->setCurrentIndex(14);       // 5M
  Find<QComboBox>("ComboBoxSampleSize")->setCurrentIndex(4);  // 16K
  auto capture = std::make_shared<Capture>();
  capture->depth = 16384;
  capture->ch1.resize(16384);
  capture->ch2.assign(16384, 0.0f);
  // The values run from -1 to -7. A maximum that started from 0 would show 0.000 instead of
  // -1.000.
  for (size_t i = 0; i < 16384; ++i) capture->ch1[i] = -1.0f - float(i % 7);  // wholly below 0 V
  scope.OfferCapture(capture);
  EXPECT_TRUE(scope.capturePending());
  // Offering a capture only leaves it pending; this call draws it and returns true, and the next
  // one finds nothing and returns false.
  EXPECT_TRUE(scope.TimerTCPTimer());
  EXPECT_FALSE(scope.capturePending());
  EXPECT_FALSE(scope.TimerTCPTimer());
  auto* ch1 = dynamic_cast<TraceGraph*>(chart()->graph(0));
  ASSERT_NE(ch1, nullptr);
  ASSERT_EQ(ch1->samples().size(), 16384u);
  EXPECT_DOUBLE_EQ(ch1->x0(), 0);
  // At 5 MHz a sample lasts 0.2 µs, so the last of 16384 lies at 16383 * 0.2 = 3276.6 µs.
  EXPECT_NEAR(ch1->x0() + 16383 * ch1->dx(), 3276.6, 1e-6);
  EXPECT_EQ(Find<QLabel>("LabelMax1")->text(), QStringLiteral("-1.000"));
  EXPECT_EQ(Find<QLabel>("LabelMin1")->text(), QStringLiteral("-7.000"));
  EXPECT_EQ(Find<QLabel>("LabelDiff1")->text(), QStringLiteral("6.000"));
}

// The set-up the page offers, as a user reads it: every rate, the first five
// depths and the eight ranges with their sign, each box at its start choice.
TEST_F(ScopeTest, SetUpBoxesOfferTheInstrumentsChoices) {
  auto items = [](QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    return texts;
  };
  QComboBox* rate = Find<QComboBox>("ComboBoxFreq");
  // Joined into one string, the texts are checked for number and order too. The order counts:
  // index 14, the last, is also the argument that gives 5 MHz below.
  EXPECT_EQ(items(rate).join(' '), QStringLiteral("100 200 500 1K 2K 5K 10K 20K 50K 100K 200K 500K 1M 2M 5M"));
  EXPECT_EQ(rate->currentText(), QStringLiteral("1M"));
  QComboBox* depth = Find<QComboBox>("ComboBoxSampleSize");
  EXPECT_EQ(items(depth).join(' '), QStringLiteral("1K 2K 4K 8K 16K"));
  EXPECT_EQ(depth->currentIndex(), 0);
  for (const char* group : {"Radio_CH1Gain", "Radio_CH2Gain"}) {
    QStringList ranges;
    for (QRadioButton* b : Find<QWidget>(group)->findChildren<QRadioButton*>()) ranges << b->text();
    EXPECT_EQ(ranges.join(' '), QStringLiteral("±13.8V ±6.4V ±3.2V ±1.6V ±800mV ±400mV ±200mV ±100mV")) << group;
  }
  EXPECT_EQ(ScopePanel::HalfSpan(0), 14.0);  // labelled 13.8 V, spans 14.0
  EXPECT_EQ(ScopePanel::SampleRateHz(14), 5000000);
}

}  // namespace
}  // namespace korvato::testing
