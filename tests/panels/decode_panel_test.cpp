// The decoders on the pages: a capture shown is decoded off the GUI thread,
// drawn as rows under the chart and listed in a table that exports as CSV;
// a bad spec says what is wrong and decodes nothing.
#include <gtest/gtest.h>

#include <qcustomplot.h>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTemporaryDir>
#include <cmath>

#include "panels/data_label.h"
#include "panels/decode_panel.h"
#include "panels/decode_rows.h"
#include "panels/logic_panel.h"
#include "panels/scope_panel.h"

namespace korvato {
namespace {

// 8N1 frames of `text` on CH1 at `perBit` samples a bit, 0 V / 3.3 V, idle between repeats.
std::shared_ptr<Capture> UartCapture(const std::string& text, int perBit, uint32_t depth) {
  std::vector<int> bits(12, 1);
  for (unsigned char c : text) {
    bits.push_back(0);
    for (int b = 0; b < 8; ++b) bits.push_back((c >> b) & 1);
    bits.push_back(1);
  }
  auto capture = std::make_shared<Capture>();
  capture->depth = depth;
  for (uint32_t i = 0; i < depth; ++i) {
    const size_t bit = i / uint32_t(perBit);
    capture->ch1.push_back(bit < bits.size() && !bits[bit] ? 0.0f : 3.3f);
    capture->ch2.push_back(1.0f);
  }
  return capture;
}

// A page on screen decoding CH1 as UART at a tenth of its sample rate (ten
// samples a bit).
struct UartScope {
  UartScope() {
    scope.resize(1200, 700);
    scope.show();
    rate = ScopePanel::SampleRateHz(scope.findChild<QComboBox*>("ComboBoxFreq")->currentIndex());
    specsTaken = panel.SetSpecs(QStringLiteral("uart:ch=1:baud=%1").arg(rate / 10));
  }
  ScopePanel scope;
  DecodePanel& panel = *scope.decodePanel();
  QSignalSpy decoded{&panel, &DecodePanel::decoded};
  int rate = 0;
  bool specsTaken = false;
};

TEST(DecodePanelOnScope, CaptureDecodesIntoRowsAndATableThatExports) {
  UartScope page;
  auto& [scope, panel, decoded, rate, specsTaken] = page;
  ASSERT_TRUE(specsTaken);
  scope.OfferCapture(UartCapture("Hi!", 10, 1024));
  scope.TimerTCPTimer();
  ASSERT_TRUE(decoded.wait(10000));
  ASSERT_EQ(panel.shown().size(), 1u);
  std::string bytes;
  for (const auto& a : panel.shown()[0].annotations)
    if (a.row == "rx-data" && a.value) bytes += char(*a.value);
  EXPECT_EQ(bytes, "Hi!");
  EXPECT_GE(panel.rows()->trackCount(), 1);
  EXPECT_GT(panel.rows()->height(), 0);
  EXPECT_EQ(panel.table()->model()->rowCount(), int(panel.shown()[0].annotations.size()));

  QTemporaryDir dir;
  const QString path = dir.filePath("decoded.csv");
  QString error;
  ASSERT_TRUE(panel.ExportCsv(path, &error)) << error.toStdString();
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString csv = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(csv.startsWith("start_s,end_s,decoder,row,value,text\n"));
  EXPECT_TRUE(csv.contains(",uart,rx-data,72,48\n")) << csv.left(600).toStdString();

  // Specs changed with the capture still shown: it is decoded again.
  ASSERT_TRUE(panel.SetSpecs(QStringLiteral("uart:ch=1:baud=%1:format=dec").arg(rate / 10)));
  ASSERT_TRUE(decoded.wait(10000));
  bool dec = false;
  for (const auto& a : panel.shown()[0].annotations) dec |= a.row == "rx-data" && a.texts.back() == "72";
  EXPECT_TRUE(dec);
}

// The rows drawn as the chart's time axis has them, zoomed in (boxes with an
// inside) and out (bits about a pixel wide): every pixel column an
// annotation spans is marked and every column a pixel or more away from all
// of them (the idle line) shows the background.
TEST(DecodePanelOnScope, RowsMarkExactlyTheColumnsOfTheirAnnotations) {
  UartScope page;
  auto& [scope, panel, decoded, rate, specsTaken] = page;
  ASSERT_TRUE(specsTaken);
  // Two bursts with a long idle line between them.
  auto capture = UartCapture("Hi!", 10, 700);
  const auto second = UartCapture("Ok", 10, 324);
  capture->ch1.insert(capture->ch1.end(), second->ch1.begin(), second->ch1.end());
  capture->ch2.resize(capture->ch1.size(), 1.0f);
  capture->depth = uint32_t(capture->ch1.size());
  scope.OfferCapture(capture);
  scope.TimerTCPTimer();
  ASSERT_TRUE(decoded.wait(10000));
  DecodeRows& rows = *panel.rows();
  const decode::DecodeOutcome& out = panel.shown().at(0);
  ASSERT_GE(rows.trackCount(), 2);
  QCustomPlot& chart = *scope.chart();
  const double dt = 1e6 / rate;
  const QColor background = chart.axisRect()->backgroundBrush().color();
  // 300 samples in view: a bit is 35 columns; 8192: a bit is about one.
  for (const double microseconds : {300 * dt, 8192 * dt}) {
    chart.xAxis->setRange(0, microseconds);
    chart.replot();
    const QImage image = rows.grab().toImage();
    const double chartLeft = rows.mapFromGlobal(chart.mapToGlobal(QPointF(0, 0))).x();
    const int left = int(std::ceil(chartLeft + chart.xAxis->coordToPixel(0)));
    const int right = int(std::floor(chartLeft + chart.xAxis->coordToPixel(microseconds)));
    for (int t = 0; t < rows.trackCount(); ++t) {
      std::vector<int> covered(size_t(image.width()), 0);
      for (const auto& a : out.annotations) {
        if (a.track != t) continue;
        const int x1 = int(std::lround(chartLeft + chart.xAxis->coordToPixel(double(a.startSample) * dt)));
        const int x2 = std::max(int(std::lround(chartLeft + chart.xAxis->coordToPixel(double(a.endSample) * dt))), x1 + 1);
        for (int x = std::max(0, x1); x <= std::min(x2, image.width() - 1); ++x) covered[size_t(x)] = 1;
      }
      const int y = t * rows.height() / rows.trackCount() + rows.height() / rows.trackCount() / 2;
      int marked = 0, idle = 0;
      for (int x = left + 1; x < right; ++x) {
        const bool drawn = image.pixelColor(x, y) != background;
        if (covered[size_t(x)]) {
          EXPECT_TRUE(drawn) << "track " << t << " column " << x << " of a view of " << microseconds << " µs";
          ++marked;
        } else if (!covered[size_t(x - 1)] && !covered[size_t(x + 1)]) {
          EXPECT_FALSE(drawn) << "track " << t << " column " << x << " of a view of " << microseconds << " µs";
          ++idle;
        }
      }
      EXPECT_GT(marked, 0) << t;
      EXPECT_GT(idle, 0) << t;
    }
  }
}

// A page behind another tab draws, measures and decodes nothing; shown
// again, it shows the newest capture, measured and decoded.
TEST(DecodePanelOnScope, APageBehindAnotherTabWaitsUntilItIsShown) {
  QTabWidget tabs;
  auto* scope = new ScopePanel;
  tabs.addTab(scope, QStringLiteral("scope"));
  tabs.addTab(new QWidget, QStringLiteral("other"));
  tabs.resize(1200, 700);
  tabs.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
  DecodePanel& panel = *scope->decodePanel();
  const int rate = ScopePanel::SampleRateHz(scope->findChild<QComboBox*>("ComboBoxFreq")->currentIndex());
  ASSERT_TRUE(panel.SetSpecs(QStringLiteral("uart:ch=1:baud=%1").arg(rate / 10)));
  auto* table = scope->findChild<QTableWidget*>("TableMeasurements");
  ASSERT_NE(table, nullptr);
  tabs.setCurrentIndex(1);
  QCoreApplication::processEvents();
  QSignalSpy replotted(scope->chart(), &QCustomPlot::afterReplot);
  QSignalSpy decoded(&panel, &DecodePanel::decoded);
  for (const char* text : {"Hi!", "Ok"}) {
    scope->OfferCapture(UartCapture(text, 10, 1024));
    EXPECT_TRUE(scope->TimerTCPTimer());
    EXPECT_FALSE(panel.busy()) << "decoding behind another page";
  }
  EXPECT_EQ(replotted.count(), 0);
  EXPECT_TRUE(table->item(0, 1)->text().isEmpty());

  tabs.setCurrentIndex(0);
  EXPECT_EQ(replotted.count(), 1);
  EXPECT_FALSE(table->item(0, 1)->text().isEmpty());
  ASSERT_TRUE(decoded.wait(10000));
  std::string bytes;
  for (const auto& a : panel.shown().at(0).annotations)
    if (a.row == "rx-data" && a.value) bytes += char(*a.value);
  EXPECT_EQ(bytes, "Ok");
}

// Captures coming faster than the decoders: the next waits until the rows of
// the one shown are on screen, so the rows always belong to the trace (and
// a steady stream of captures cannot keep them from ever showing).
TEST(DecodePanelOnScope, ANewerCaptureWaitsForTheDecodeOfTheOneShown) {
  UartScope page;
  auto& [scope, panel, decoded, rate, specsTaken] = page;
  ASSERT_TRUE(specsTaken);
  const auto first = UartCapture("Hi!", 10, 1024), second = UartCapture("Ok", 10, 1024);
  scope.OfferCapture(first);
  ASSERT_TRUE(scope.TimerTCPTimer());
  scope.OfferCapture(second);
  EXPECT_FALSE(scope.TimerTCPTimer());  // the first's annotations are not back yet
  EXPECT_EQ(scope.shownCapture().capture, first);
  while (decoded.count() < 2) ASSERT_TRUE(decoded.wait(20000));
  EXPECT_EQ(scope.shownCapture().capture, second);
  std::string bytes;
  for (const auto& a : panel.shown().at(0).annotations)
    if (a.row == "rx-data" && a.value) bytes += char(*a.value);
  EXPECT_EQ(bytes, "Ok");
}

TEST(DecodePanelOnScope, BadSpecSaysWhyAndKeepsTheDecodersItHad) {
  ScopePanel scope;
  DecodePanel& panel = *scope.decodePanel();
  auto* status = panel.findChild<DataLabel*>("LabelDecodeStatus");
  ASSERT_TRUE(panel.SetSpecs(QStringLiteral("uart:ch=1")));
  for (const char* bad : {"uart:ch=3", "nosuch:ch=1", "uart:ch=1:colour=red"}) {
    EXPECT_FALSE(panel.SetSpecs(QString::fromLatin1(bad))) << bad;
    EXPECT_FALSE(status->isHidden()) << bad;
    EXPECT_FALSE(status->dataText().isEmpty()) << bad;
  }
  EXPECT_TRUE(status->dataText().contains("colour"));
  EXPECT_TRUE(panel.active());
  EXPECT_TRUE(panel.SetSpecs(QString()));
  EXPECT_FALSE(panel.active());
}

TEST(DecodePanelOnLogic, TracesGoThroughTheSameDecoders) {
  LogicPanel logic;
  logic.FillDemo();
  DecodePanel& panel = *logic.decodePanel();
  QSignalSpy decoded(&panel, &DecodePanel::decoded);
  // D1 pulses low one sample in three: a clock for the SPI decoder, D0 its data.
  ASSERT_TRUE(panel.SetSpecs(QStringLiteral("spi:clk=2:mosi=1")));
  ASSERT_TRUE(decoded.wait(10000));
  ASSERT_EQ(panel.shown().size(), 1u);
  EXPECT_EQ(panel.shown()[0].error, "");
  EXPECT_FALSE(panel.shown()[0].annotations.empty());
}

}  // namespace
}  // namespace korvato
