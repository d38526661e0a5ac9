// The oscilloscope page against the synchronous fake link: captures drawn as
// the link hands them over, the vertical zoom, the cursors and markers under
// synthesised mouse events, the span zoom and its history, and the exports.
#include <gtest/gtest.h>

#include <qcustomplot.h>
#include <QAbstractSlider>
#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTableWidget>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "link/frame.h"
#include "link/registers.h"
#include "panels/chart_mouse.h"
#include "panels/logic_panel.h"
#include "panels/message_hook.h"
#include "panels/model/capture_csv.h"
#include "panels/save_dialog.h"
#include "panels/model/scope_run.h"
#include "panels/scope_panel.h"
#include "panels/trace_graph.h"
#include "tests/support/fake_link.h"

namespace korvato::testing {
namespace {

class ScopePage : public ::testing::Test {
 protected:
  void SetUp() override {
    scope.SetLink(&link);
    scope.ResetView();
    scope.resize(1000, 420);
    scope.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scope));
    chart = Find<QCustomPlot>("Chart1");
    chart->replot();
    oldHook = SetMessageHook([this](QWidget*, const QString& text) { messages << text; });
  }
  void TearDown() override { SetMessageHook(oldHook); }

  template <typename W>
  W* Find(const char* name) {
    W* w = scope.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QString Text(const char* label) { return Find<QLabel>(label)->text(); }
  QString Spoken(const char* label) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(Find<QLabel>(label));
    return iface ? iface->text(QAccessible::Name) : QString();
  }
  QCPGraph* Graph(const QString& name) {
    for (int i = 0; i < chart->graphCount(); ++i)
      if (chart->graph(i)->name() == name) return chart->graph(i);
    ADD_FAILURE() << name.toStdString();
    return nullptr;
  }
  // A trace with the samples it holds, not the points it drew last.
  TraceGraph* Trace(const QString& name) { return dynamic_cast<TraceGraph*>(Graph(name)); }
  // A point of the plot area, as a fraction of its width and height.
  QPointF At(double fx, double fy) {
    const QRect r = chart->axisRect()->rect();
    return QPointF(r.left() + fx * r.width(), r.top() + fy * r.height());
  }
  void Mouse(QCustomPlot* on, QEvent::Type type, Qt::MouseButton button, QPointF pos) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, pos, on->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(on, &e);
  }
  void Drag(QCustomPlot* on, Qt::MouseButton button, QPointF from, QPointF to) {
    Mouse(on, QEvent::MouseButtonPress, button, from);
    Mouse(on, QEvent::MouseMove, button, (from + to) / 2);
    Mouse(on, QEvent::MouseMove, button, to);
    Mouse(on, QEvent::MouseButtonRelease, button, to);
  }
  static std::shared_ptr<Capture> Ramp(uint32_t depth) {
    auto c = std::make_shared<Capture>();
    c->depth = depth;
    for (uint32_t i = 0; i < depth; ++i) {
      c->ch1.push_back(float(i % 100) / 10 - 2);  // -2 … 7.9
      c->ch2.push_back(i % 2 ? 3.3f : 0.0f);
    }
    return c;
  }
  // The ramp's samples between two, at a time in µs of a 1 MHz capture.
  static double RampAt(const Capture& c, int ch, double us) {
    const std::vector<float>& s = ch == 0 ? c.ch1 : c.ch2;
    const auto i = size_t(std::floor(us));
    return s[i] + (us - double(i)) * (s[i + 1] - s[i]);
  }
  // Hands a capture over as the link does and waits for it to be drawn.
  void Deliver(std::shared_ptr<const Capture> c) {
    int drawn = 0;
    const auto counting = QObject::connect(&scope, &ScopePanel::captureDrawn, [&] { ++drawn; });
    emit link.linkEvent(CapturePtr(std::move(c)));
    const bool shown = QTest::qWaitFor([&] { return drawn > 0; }, 2000);
    QObject::disconnect(counting);
    ASSERT_TRUE(shown);
  }

  test::FakeLink link;
  ScopePanel scope;
  QCustomPlot* chart = nullptr;
  QStringList messages;
  MessageHook oldHook;
};

TEST_F(ScopePage, CapturesAreTakenAsTheLinkHandsThemOverAndDrawnAtTheScreensRate) {
  Find<QComboBox>("ComboBoxFreq")->setCurrentIndex(14);  // 5M
  bool shown = false;
  QObject::connect(&scope, &ScopePanel::captureShown, [&](bool on) { shown = on; });
  EXPECT_FALSE(scope.hasCapture());
  Deliver(Ramp(16384));
  EXPECT_TRUE(shown);
  EXPECT_EQ(link.capturesTaken, 1);
  TraceGraph* ch1 = Trace(QStringLiteral("WaveCH1"));
  ASSERT_EQ(ch1->samples().size(), 16384u);
  EXPECT_NEAR(ch1->x0() + 16383 * ch1->dx(), 3276.6, 1e-9);
  EXPECT_EQ(Trace(QStringLiteral("WaveCH2"))->samples().size(), 16384u);
  EXPECT_EQ(Text("LabelMin1"), QStringLiteral("-2.000"));
  EXPECT_EQ(Text("LabelMax1"), QStringLiteral("7.900"));
  EXPECT_EQ(Text("LabelDiff2"), QStringLiteral("3.300"));
  // A screen reader hears caption and value.
  EXPECT_EQ(Spoken("LabelMin1"), QStringLiteral("CH1 最小值 -2.000"));
  EXPECT_EQ(Spoken("LabelDiff2"), QStringLiteral("CH2 差 值 3.300"));
  // Two captures in one frame: each taken as it comes, so the link goes on
  // capturing, and one draw of the later.
  int drawn = 0;
  QObject::connect(&scope, &ScopePanel::captureDrawn, [&] { ++drawn; });
  emit link.linkEvent(CapturePtr(Ramp(1024)));
  emit link.linkEvent(CapturePtr(Ramp(2048)));
  EXPECT_EQ(link.capturesTaken, 3);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !scope.capturePending(); }, 20000));
  EXPECT_EQ(drawn, 1);
  EXPECT_EQ(ch1->samples().size(), 2048u);
  // A capture shorter than the depth box asks for is drawn as captured.
  Find<QComboBox>("ComboBoxSampleSize")->setCurrentIndex(4);
  Deliver(Ramp(1024));
  EXPECT_EQ(ch1->samples().size(), 1024u);
}

// Back to the oscilloscope mode with replies slower than the page: both
// range writes reach the instrument, and the capture start only after them.
TEST_F(ScopePage, ModeChangeSendsBothRangesBeforeTheCaptureStart) {
  link.HoldReplies(true);
  scope.ApplyMode(0, 0);
  ASSERT_EQ(link.frames().size(), 1u);
  while (link.Reply()) {
  }
  const auto frames = link.frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0], frame::WriteRegister(CH1_GAIN, 0));
  EXPECT_EQ(frames[1], frame::WriteRegister(CH2_GAIN, 0));
  ASSERT_GT(frames[2].size(), 3u);
  EXPECT_EQ(frames[2][1], kFnWriteRegisters);
  EXPECT_EQ(GetU16(&frames[2][2]), DSO_MODE);
  for (const auto& r : link.requests()) EXPECT_EQ(r.lane, Lane::InOrder);
}

TEST_F(ScopePage, VerticalZoomOfTheLeftAxis) {
  const QCPRange right = chart->yAxis2->range();
  auto* taller = Find<QPushButton>("Button30");
  for (int i = 0; i < 20; ++i) taller->click();
  EXPECT_LT(chart->yAxis->range().upper, 0.2);
  EXPECT_GT(chart->yAxis->range().upper, 0.1999999);
  EXPECT_DOUBLE_EQ(chart->yAxis->range().lower, -chart->yAxis->range().upper);
  Find<QPushButton>("Button6")->click();
  EXPECT_EQ(chart->yAxis->range(), QCPRange(-10, 10));
  Find<QPushButton>("Button31")->click();
  EXPECT_EQ(chart->yAxis->range(), QCPRange(-11, 11));
  EXPECT_EQ(chart->yAxis2->range(), right);  // CH2's axis stays

  // "高度自适应" fits CH1 now and on each capture, until a control sets the
  // axis again.
  Deliver(Ramp(1024));
  Find<QPushButton>("Button5")->click();
  EXPECT_NEAR(chart->yAxis->range().lower, -2, 1e-6);
  EXPECT_NEAR(chart->yAxis->range().upper, 7.9, 1e-6);
  auto low = std::make_shared<Capture>();
  low->depth = 1024;
  low->ch1.assign(1024, -3.0f);  // flat, wholly below 0 V
  low->ch1[5] = -4.5f;
  low->ch2.assign(1024, 0.0f);
  Deliver(low);
  EXPECT_NEAR(chart->yAxis->range().lower, -4.5, 1e-6);
  EXPECT_NEAR(chart->yAxis->range().upper, -3, 1e-6);
  EXPECT_EQ(Text("LabelMax1"), QStringLiteral("-3.000"));
  Find<QWidget>("Radio_CH1Gain")->findChildren<QRadioButton*>()[1]->click();  // ±6.4V
  Deliver(Ramp(1024));
  EXPECT_EQ(chart->yAxis->range(), QCPRange(-6.4, 6.4));
}

TEST_F(ScopePage, PickedCursorIsDrawnAndFollowsTheMouse) {
  const auto capture = Ramp(1024);
  Deliver(capture);
  chart->xAxis->setRange(100, 900);
  QCPGraph* t1 = Graph(QStringLiteral("CursorT1"));
  QCPGraph* y2 = Graph(QStringLiteral("CursorY2"));
  EXPECT_FALSE(t1->visible());
  EXPECT_FALSE(Find<QLabel>("LabelY1")->isVisible());
  EXPECT_TRUE(Find<QLabel>("LabelT1")->isVisible());
  QTest::mouseClick(Find<QLabel>("LabelT1"), Qt::LeftButton);
  scope.LabelY2Click();  // its label is hidden, as designed
  chart->replot();
  ASSERT_TRUE(t1->visible());
  // Before the mouse was over a chart, in the middle of the view.
  EXPECT_NEAR(t1->data()->begin()->key, chart->xAxis->range().center(), 1e-9);
  for (double fx : {0.25, 0.75}) {
    const QPointF p = At(fx, 0.4);
    Mouse(chart, QEvent::MouseMove, Qt::NoButton, p);
    chart->replot();
    const double x = chart->xAxis->pixelToCoord(p.x()), y1 = chart->yAxis->pixelToCoord(p.y());
    ASSERT_EQ(t1->data()->size(), 2);
    EXPECT_NEAR(t1->data()->begin()->key, x, 1e-9);
    EXPECT_NEAR((t1->data()->end() - 1)->key, x, 1e-9);
    // The line spans the plot whatever the axis holds.
    EXPECT_DOUBLE_EQ(t1->data()->begin()->value, chart->yAxis->range().lower);
    EXPECT_DOUBLE_EQ((t1->data()->end() - 1)->value, chart->yAxis->range().upper);
    EXPECT_NEAR(y2->data()->begin()->value, y1, 1e-9);
    // The values under the mouse are the traces' at its time.
    EXPECT_EQ(Text("LabelCH1Now"), QString::asprintf("%0.3f", RampAt(*capture, 0, x)));
    EXPECT_EQ(Text("LabelCH2Now"), QString::asprintf("%0.3f", RampAt(*capture, 1, x)));
  }
  // The pixel the line is drawn at is the mouse's.
  EXPECT_NEAR(chart->xAxis->coordToPixel(t1->data()->begin()->key), At(0.75, 0).x(), 0.5);
  EXPECT_FALSE(Graph(QStringLiteral("CursorT2"))->visible());
}

TEST_F(ScopePage, MarkersFromTheButtonsAndTheirReadouts) {
  const auto capture = Ramp(1024);
  Deliver(capture);
  const QPointF a = At(0.2, 0.3), b = At(0.6, 0.7);
  Mouse(chart, QEvent::MouseButtonPress, Qt::LeftButton, a);
  Mouse(chart, QEvent::MouseButtonRelease, Qt::LeftButton, a);
  Mouse(chart, QEvent::MouseButtonPress, Qt::RightButton, b);
  Mouse(chart, QEvent::MouseButtonRelease, Qt::RightButton, b);
  const float x1 = float(chart->xAxis->pixelToCoord(a.x())), x2 = float(chart->xAxis->pixelToCoord(b.x()));
  EXPECT_EQ(Text("LabelT1Now"), QString::asprintf("%0.3f", double(x1)));
  EXPECT_EQ(Text("LabelT2Now"), QString::asprintf("%0.3f", double(x2)));
  // The traces' values at the two times, whatever the mouse's height.
  EXPECT_EQ(Text("LabelCh1Diff"),
            QString::asprintf("%0.3fV", RampAt(*capture, 0, x1) - RampAt(*capture, 0, x2)));
  EXPECT_EQ(Text("LabelCh2Diff"),
            QString::asprintf("%0.3fV", RampAt(*capture, 1, x1) - RampAt(*capture, 1, x2)));
  const float dt = std::fabs(x2 - x1);
  EXPECT_EQ(Text("LabelT2T1Diff"), QString::asprintf("%0.3fus", double(dt)));
  EXPECT_EQ(Text("LabelT2T1Freq"), QString::asprintf("%0.3fHz", 1e6 / double(dt)));
  EXPECT_EQ(Spoken("LabelT2T1Freq"), QStringLiteral("频率 ") + Text("LabelT2T1Freq"));
  chart->replot();
  QCPGraph* m1 = Graph(QStringLiteral("MarkerT1"));
  ASSERT_TRUE(m1->visible());
  EXPECT_NEAR(m1->data()->begin()->key, double(x1), 1e-3);
  // The high-side current mode gives CH1 in mA; the same time twice, no
  // frequency.
  scope.SetDsoMode(1);
  Mouse(chart, QEvent::MouseButtonPress, Qt::LeftButton, b);
  Mouse(chart, QEvent::MouseButtonRelease, Qt::LeftButton, b);
  EXPECT_EQ(Text("LabelCh1Diff"), QStringLiteral("0.000mA"));
  EXPECT_EQ(Text("LabelT2T1Diff"), QStringLiteral("0.000us"));
  EXPECT_EQ(Text("LabelT2T1Freq"), QStringLiteral("0.000Hz"));
  // A left drag pans and leaves T1 where it was; the cursors can be cleared.
  const QString t1 = Text("LabelT1Now");
  Drag(chart, Qt::LeftButton, At(0.3, 0.5), At(0.5, 0.5));
  EXPECT_EQ(Text("LabelT1Now"), t1);
  Find<QPushButton>("ButtonClearCursors")->click();
  chart->replot();
  EXPECT_FALSE(m1->visible());
  EXPECT_EQ(Text("LabelT1Now"), QStringLiteral("\u2014"));
}

TEST_F(ScopePage, SpanZoomWithTheMiddleButtonAndBackspaceStepsBack) {
  const QCPRange start = chart->xAxis->range(), left = chart->yAxis->range(), right = chart->yAxis2->range();
  const QPointF from = At(0.3, 0.5), to = At(0.6, 0.5);
  const QCPRange span(chart->xAxis->pixelToCoord(from.x()), chart->xAxis->pixelToCoord(to.x()));
  Drag(chart, Qt::MiddleButton, from, to);
  EXPECT_NEAR(chart->xAxis->range().lower, span.lower, 1e-9);
  EXPECT_NEAR(chart->xAxis->range().upper, span.upper, 1e-9);
  chart->replot();
  Drag(chart, Qt::MiddleButton, At(0.1, 0.5), At(0.2, 0.5));  // a second zoom into the first
  const QCPRange second = chart->xAxis->range();
  Drag(chart, Qt::MiddleButton, At(0.5, 0.5), At(0.5, 0.5));  // a click: no zoom
  EXPECT_EQ(chart->xAxis->range(), second);
  EXPECT_EQ(scope.chartMouse()->zoomDepth(), 2u);
  // Left-button pan and the wheel move the time axis only.
  Drag(chart, Qt::LeftButton, At(0.5, 0.2), At(0.3, 0.9));
  EXPECT_GT(chart->xAxis->range().lower, second.lower);
  QWheelEvent wheel(At(0.5, 0.5), chart->mapToGlobal(At(0.5, 0.5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(chart, &wheel);
  EXPECT_EQ(chart->yAxis->range(), left);
  EXPECT_EQ(chart->yAxis2->range(), right);
  chart->setFocus();
  QTest::keyClick(chart, Qt::Key_Backspace);
  EXPECT_NEAR(chart->xAxis->range().lower, span.lower, 1e-9);
  EXPECT_NEAR(chart->xAxis->range().upper, span.upper, 1e-9);
  QTest::keyClick(chart, Qt::Key_Backspace);
  EXPECT_EQ(chart->xAxis->range(), start);
  QTest::keyClick(chart, Qt::Key_Backspace);  // nothing left to step back to
  EXPECT_EQ(chart->xAxis->range(), start);
}

// Chart2 pans with the left button, zooms a span with the right, and its
// mouse reaches the oscilloscope's handlers.
TEST_F(ScopePage, LogicChartZoomsWithTheRightButtonAndSharesTheHandlers) {
  LogicPanel logic;
  logic.resize(800, 500);
  logic.FillDemo();
  logic.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&logic));
  auto* chart2 = logic.findChild<QCustomPlot*>(QStringLiteral("Chart2"));
  chart2->replot();
  QObject::connect(logic.chartMouse(), &ChartMouse::moved, &scope, &ScopePanel::ChartMouseMove);
  QObject::connect(logic.chartMouse(), &ChartMouse::clicked, &scope, &ScopePanel::ChartMouseDown);
  const auto capture = Ramp(1024);
  Deliver(capture);
  const QCPRange levels = chart2->yAxis->range();
  const QRect r = chart2->axisRect()->rect();
  const QPointF a(r.left() + 0.25 * r.width(), r.center().y()), b(r.left() + 0.5 * r.width(), r.center().y());
  const QCPRange span(chart2->xAxis->pixelToCoord(a.x()), chart2->xAxis->pixelToCoord(b.x()));
  Drag(chart2, Qt::RightButton, a, b);
  EXPECT_NEAR(chart2->xAxis->range().lower, span.lower, 1e-9);
  EXPECT_NEAR(chart2->xAxis->range().upper, span.upper, 1e-9);
  EXPECT_EQ(chart2->yAxis->range(), levels);
  // A right click sets marker T2 at the time read on Chart2; the drag did not.
  EXPECT_EQ(Text("LabelT2Now"), QStringLiteral("\u2014"));
  Mouse(chart2, QEvent::MouseButtonPress, Qt::RightButton, a);
  Mouse(chart2, QEvent::MouseButtonRelease, Qt::RightButton, a);
  EXPECT_EQ(Text("LabelT2Now"), QString::asprintf("%0.3f", double(float(chart2->xAxis->pixelToCoord(a.x())))));
  Drag(chart2, Qt::LeftButton, b, a);  // pan to later times
  EXPECT_GT(chart2->xAxis->range().lower, span.lower);
  EXPECT_EQ(chart2->yAxis->range(), levels);
  // The mouse over Chart2 reads Chart1's traces at Chart2's time.
  chart2->xAxis->setRange(0, 1000);
  Mouse(chart2, QEvent::MouseMove, Qt::NoButton, QPointF(r.center()));
  EXPECT_EQ(Text("LabelCH1Now"),
            QString::asprintf("%0.3f", RampAt(*capture, 0, chart2->xAxis->pixelToCoord(r.center().x()))));
}

TEST_F(ScopePage, ExportsTheCaptureOnScreenAndThePicture) {
  QTemporaryDir dir;
  EXPECT_FALSE(scope.ExportCsv(dir.filePath("none.csv")));  // no capture yet
  EXPECT_FALSE(QFile::exists(dir.filePath("none.csv")));
  Find<QComboBox>("ComboBoxFreq")->setCurrentIndex(13);  // 2M
  const auto capture = Ramp(1024);
  Deliver(capture);
  scope.SetDsoMode(1);  // the CSV keeps the mode it was drawn in
  ASSERT_TRUE(scope.ExportCsv(dir.filePath("cap.csv")));
  QFile f(dir.filePath("cap.csv"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().toStdString(), CaptureCsv(2e6, capture->ch1, capture->ch2, 0));
  // CH2 switched off: its column goes.
  Find<QAbstractButton>("CheckBoxEnCH2")->click();
  ASSERT_TRUE(scope.ExportCsv(dir.filePath("ch1.csv")));
  QFile g(dir.filePath("ch1.csv"));
  ASSERT_TRUE(g.open(QIODevice::ReadOnly));
  EXPECT_EQ(g.readLine(), QByteArray("time_s,CH1_V\n"));

  ASSERT_TRUE(scope.ExportPng(dir.filePath("chart.png")));
  QImage picture(dir.filePath("chart.png"));
  EXPECT_EQ(picture.size(), chart->size());
  ASSERT_TRUE(scope.ExportPng(dir.filePath("big.png"), QSize(1920, 1080)));
  EXPECT_EQ(QImage(dir.filePath("big.png")).size(), QSize(1920, 1080));
  ASSERT_TRUE(scope.ExportSvg(dir.filePath("chart.svg")));
  QFile svg(dir.filePath("chart.svg"));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  const QByteArray svgText = svg.readAll();
  EXPECT_TRUE(svgText.contains("<svg")) << svgText.left(200).toStdString();
  EXPECT_TRUE(svgText.contains("<path") || svgText.contains("<polyline"));
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

  // The next export is offered in the folder of the last.
  EXPECT_EQ(QFileInfo(ScopeExport::SuggestedPath(dir.filePath("chart.png"), QStringLiteral("csv"))).absolutePath(),
            QFileInfo(dir.path()).absoluteFilePath());
  EXPECT_EQ(QFileInfo(ScopeExport::SuggestedPath(dir.filePath("gone/x.csv"), QStringLiteral("csv"))).absolutePath(),
            QDir::homePath());

  const QString bad = dir.filePath("missing/cap.csv");
  EXPECT_FALSE(scope.ExportCsv(bad));
  EXPECT_FALSE(scope.ExportPng(dir.filePath("missing/chart.png")));
  ASSERT_EQ(messages.size(), 2);
  EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(bad))) << messages[0].toStdString();
  EXPECT_GT(messages[0].size(), QDir::toNativeSeparators(bad).size() + 6);  // and why

  // A failed export into /proc is not remembered: the next dialog would open
  // there and hang listing it.
  EXPECT_FALSE(scope.ExportCsv(QStringLiteral("/proc/cap.csv")));
  QString offered;
  const SaveNameHook oldSave = SetSaveNameHook([&](QWidget*, const QString&, const QString& suggested, const QString&) {
    offered = suggested;
    return QString();
  });
  scope.ExportCsvClick();
  SetSaveNameHook(oldSave);
  EXPECT_EQ(QFileInfo(offered).absolutePath(), QFileInfo(dir.path()).absoluteFilePath()) << offered.toStdString();
}

// Each capture fits the time axis when its length or rate is new, fills the
// measurement table, and the trigger shows in volts with its marks.
TEST_F(ScopePage, CaptureFitsTheTimeAxisAndIsMeasured) {
  Deliver(Ramp(1024));  // 1 MHz
  EXPECT_DOUBLE_EQ(chart->xAxis->range().lower, 0);
  EXPECT_DOUBLE_EQ(chart->xAxis->range().upper, 1023);
  chart->xAxis->setRange(10, 20);
  Deliver(Ramp(1024));  // the same again: the user's zoom stays
  EXPECT_DOUBLE_EQ(chart->xAxis->range().upper, 20);
  Find<QComboBox>("ComboBoxFreq")->setCurrentIndex(0);  // 100 Hz: 10.23 s
  Deliver(Ramp(1024));
  EXPECT_DOUBLE_EQ(chart->xAxis->range().upper, 1023e4);
  chart->replot();
  EXPECT_EQ(chart->xAxis->label(), QStringLiteral("s"));

  auto* table = Find<QTableWidget>("TableMeasurements");
  // The ramp repeats every 100 samples (1 s at 100 Hz); CH2 toggles each sample.
  // Five rows: frequency … Vmin beside Vmax … fall, CH1 and CH2 each.
  const auto cell = [&](const char* name, int ch) {
    for (int r = 0; r < table->rowCount(); ++r)
      for (int c = 0; c < table->columnCount(); c += 3)
        if (table->item(r, c)->text() == QString::fromUtf8(name)) return table->item(r, c + 1 + ch)->text();
    return QStringLiteral("?");
  };
  EXPECT_EQ(cell("频率", 0), QStringLiteral("1.000 Hz"));
  EXPECT_EQ(cell("峰峰值", 0), QStringLiteral("9.900 V"));
  EXPECT_EQ(cell("频率", 1), QStringLiteral("50.00 Hz"));
  EXPECT_EQ(cell("上升时间", 1), QStringLiteral("8.000 ms"));  // CH2 rises within a sample
  EXPECT_FALSE(table->isColumnHidden(2));
  Find<QAbstractButton>("CheckBoxEnCH2")->click();
  Deliver(Ramp(1024));
  EXPECT_TRUE(table->isColumnHidden(2));

  // Level 49152 of ±3.2 V on CH1 is 1.6 V; the position 50 % of a 1K capture.
  Find<QWidget>("Radio_CH1Gain")->findChildren<QRadioButton*>()[2]->click();
  Find<QAbstractSlider>("ScrollBarTrigLevel")->setValue(49152);
  EXPECT_EQ(Text("LabelTrigLevel"), QStringLiteral("1.600 V"));
  chart->replot();
  QCPGraph* level = Graph(QStringLiteral("TriggerLevelCH1"));
  ASSERT_TRUE(level->visible());
  EXPECT_DOUBLE_EQ(level->data()->begin()->value, 1.6);
  EXPECT_DOUBLE_EQ(Graph(QStringLiteral("TriggerPosition"))->data()->begin()->key, 512 * 1e4);
  Find<QComboBox>("ComboBoxTrigChan")->setCurrentIndex(1);  // on CH2's axis now
  chart->replot();
  EXPECT_FALSE(level->visible());
  EXPECT_TRUE(Graph(QStringLiteral("TriggerLevelCH2"))->visible());
}

TEST_F(ScopePage, MathAndReferenceTraces) {
  const auto capture = Ramp(1024);
  Deliver(capture);
  Find<QComboBox>("ComboBoxMath")->setCurrentIndex(2);  // CH1−CH2
  chart->replot();
  TraceGraph* math = Trace(QStringLiteral("WaveMath"));
  ASSERT_TRUE(math->visible());
  ASSERT_EQ(math->samples().size(), 1024u);
  EXPECT_FLOAT_EQ(math->samples()[1], capture->ch1[1] - capture->ch2[1]);
  auto* reference = Find<QPushButton>("ButtonReference");
  reference->click();
  auto later = Ramp(1024);
  for (float& v : later->ch1) v += 1;
  Deliver(later);
  TraceGraph* ref = Trace(QStringLiteral("ReferenceCH1"));
  ASSERT_TRUE(ref->visible());
  ASSERT_FALSE(ref->samples().empty());
  EXPECT_FLOAT_EQ(ref->samples()[0], capture->ch1[0]);  // the frozen trace
  EXPECT_FLOAT_EQ(Trace(QStringLiteral("WaveCH1"))->samples()[0], later->ch1[0]);
  reference->click();
  EXPECT_FALSE(ref->visible());
}

// The chart is handed the lowest and highest sample of each pixel column in
// view; a zoom, a larger picture and the fits go back to the samples.
TEST_F(ScopePage, TheChartDrawsEachColumnsExtremesAndZoomsIntoTheSamples) {
  Find<QComboBox>("ComboBoxFreq")->setCurrentIndex(12);  // 1M: a sample each µs
  auto capture = Ramp(16384);
  capture->ch1[5003] = 50;  // a spike of one sample
  Deliver(capture);
  chart->replot();
  TraceGraph* ch1 = Trace(QStringLiteral("WaveCH1"));
  const int width = chart->axisRect()->width();
  EXPECT_LE(ch1->data()->size(), 2 * width + 2);
  bool found = false;
  EXPECT_EQ(ch1->data()->valueRange(found).upper, 50.0);
  EXPECT_EQ(ch1->data()->valueRange(found).lower, -2.0);
  chart->xAxis->setRange(1000, 1100);
  chart->replot();
  ASSERT_EQ(ch1->data()->size(), 101);
  for (int i = 0; i <= 100; ++i) {
    ASSERT_EQ(ch1->data()->at(i)->key, 1000.0 + i);
    ASSERT_EQ(ch1->data()->at(i)->value, double(capture->ch1[size_t(1000 + i)]));
  }
  // The fit of the zoomed view takes every sample, the spike out of view too.
  Find<QPushButton>("Button5")->click();
  EXPECT_EQ(chart->yAxis->range(), QCPRange(-2, 50));
  chart->xAxis->setRange(0, 16383);
  chart->replot();
  const int onScreen = ch1->data()->size();
  const QPixmap picture = chart->toPixmap(1920 * 2, 1080);
  EXPECT_GT(ch1->data()->size(), onScreen);
  EXPECT_FALSE(picture.isNull());
}

// Run/stop and single as buttons and keys; a single capture waits for its
// trigger and stops after one.
TEST_F(ScopePage, RunStopSingleAndTheKeys) {
  EXPECT_EQ(Text("LabelRunState"), QStringLiteral("已停止"));
  scope.setFocus();
  QTest::keyClick(&scope, Qt::Key_S);
  EXPECT_EQ(Find<QComboBox>("ComboBoxTrigMode")->currentIndex(), 2);
  EXPECT_EQ(Text("LabelRunState"), QStringLiteral("等待触发"));
  EXPECT_TRUE(Find<QCheckBox>("CheckBoxAutoReadWave")->isChecked());
  // A single capture is taken once drawn, when its run has stopped, so the
  // link starts no second one.
  const int taken = link.capturesTaken;
  emit link.linkEvent(CapturePtr(Ramp(1024)));
  EXPECT_EQ(link.capturesTaken, taken);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !scope.capturePending(); }, 20000));
  EXPECT_EQ(link.capturesTaken, taken + 1);
  EXPECT_EQ(Text("LabelRunState"), QStringLiteral("已停止"));
  EXPECT_FALSE(Find<QCheckBox>("CheckBoxAutoReadWave")->isChecked());
  EXPECT_EQ(scope.runState(), RunState::Stopped);

  QTest::keyClick(&scope, Qt::Key_Space);  // run: no longer single
  EXPECT_EQ(Find<QComboBox>("ComboBoxTrigMode")->currentIndex(), 0);
  Deliver(Ramp(1024));
  Deliver(Ramp(1024));
  EXPECT_EQ(Text("LabelRunState"), QStringLiteral("运行中"));
  QTest::keyClick(&scope, Qt::Key_Space);
  EXPECT_EQ(scope.runState(), RunState::Stopped);
  EXPECT_FALSE(Find<QCheckBox>("CheckBoxAutoReadWave")->isChecked());

  // ←/→ the sample rate, ↑/↓ the chosen channel's range.
  auto* rate = Find<QComboBox>("ComboBoxFreq");
  const int r0 = rate->currentIndex();
  QTest::keyClick(&scope, Qt::Key_Left);
  EXPECT_EQ(rate->currentIndex(), r0 - 1);
  QTest::keyClick(&scope, Qt::Key_Right);
  QTest::keyClick(&scope, Qt::Key_Right);
  EXPECT_EQ(rate->currentIndex(), r0 + 1);
  QTest::keyClick(&scope, Qt::Key_2);
  QTest::keyClick(&scope, Qt::Key_Up);
  QTest::keyClick(&scope, Qt::Key_Up);
  auto checked = [&](const char* group) {
    const auto buttons = Find<QWidget>(group)->findChildren<QRadioButton*>();
    for (int i = 0; i < buttons.size(); ++i)
      if (buttons[i]->isChecked()) return i;
    return -1;
  };
  EXPECT_EQ(checked("Radio_CH2Gain"), 2);
  EXPECT_EQ(checked("Radio_CH1Gain"), 0);
  EXPECT_EQ(chart->yAxis2->range(), QCPRange(-3.2, 3.2));
  QTest::keyClick(&scope, Qt::Key_1);
  QTest::keyClick(&scope, Qt::Key_Down);  // already the widest
  EXPECT_EQ(checked("Radio_CH1Gain"), 0);
  // Keys typed into a field are the field's.
  QLineEdit edit(&scope);
  edit.show();
  edit.setFocus();
  QTest::keyClick(&edit, Qt::Key_S);
  EXPECT_EQ(edit.text(), QStringLiteral("s"));
  EXPECT_EQ(scope.runState(), RunState::Stopped);
}

// Boxes and bars without a text of their own carry their caption's.
TEST_F(ScopePage, EveryControlHasAnAccessibleName) {
  const struct {
    const char* name;
    const char* caption;
  } named[] = {{"ComboBoxFreq", "采样频率(Hz）："},
               {"ComboBoxSampleSize", "采样深度："},
               {"ScrollBarTrigLevel", "触发电压："},
               {"ScrollBarTrigPos", "触发位置："},
               {"CH1_Offset", "CH1偏移"}};
  for (const auto& n : named)
    EXPECT_EQ(Find<QWidget>(n.name)->accessibleName(), QString::fromUtf8(n.caption)) << n.name;
  // Parts Qt builds inside another control (a table's bars, a tab bar's
  // arrows) are named through their owner.
  const auto part = [](const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
      if (qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QTabBar*>(p)) return true;
    return false;
  };
  for (auto* w : scope.findChildren<QWidget*>()) {
    if (part(w) || (!qobject_cast<QComboBox*>(w) && !qobject_cast<QAbstractSlider*>(w))) continue;
    EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
  }
  for (auto* b : scope.findChildren<QAbstractButton*>())
    if (!part(b)) EXPECT_FALSE(b->text().isEmpty()) << b->objectName().toStdString();
}

}  // namespace
}  // namespace korvato::testing
