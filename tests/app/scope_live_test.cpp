// The oscilloscope page against the simulated instrument: a full 16K
// two-channel capture on the chart, its CSV export against what an
// independent client reads from the instrument, and that CSV opened by
// sigrok-cli; the export items of the menu "文件".
#include <qcustomplot.h>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <cmath>

#include "app_harness.h"
#include "link/registers.h"
#include "panels/message_hook.h"
#include "panels/save_dialog.h"
#include "panels/decode_panel.h"
#include "panels/decode_rows.h"
#include "panels/scope_panel.h"
#include "panels/trace_graph.h"

namespace korvato::testing {
namespace {

// The samples a chart trace holds (it draws fewer points than that).
std::span<const float> Samples(QCustomPlot* chart, int graph) {
  auto* trace = dynamic_cast<TraceGraph*>(chart->graph(graph));
  return trace ? trace->samples() : std::span<const float>();
}
double LastTime(QCustomPlot* chart, int graph) {
  auto* trace = dynamic_cast<TraceGraph*>(chart->graph(graph));
  return trace ? trace->x0() + double(trace->samples().size() - 1) * trace->dx() : 0;
}

class ScopeLive : public AppHarness {
 protected:
  void SetUp() override {
    oldHook_ = SetSaveNameHook([this](QWidget*, const QString&, const QString&, const QString&) { return saveAs_; });
    oldOpen_ = SetOpenNameHook([this](QWidget*, const QString&, const QString&, const QString&) { return saveAs_; });
    oldChoice_ = SetChoiceHook([this](QWidget*, const QString&, const QString&, const QStringList& items, int) {
      sizes_ = items;
      return std::optional<int>(choice_);
    });
  }
  void TearDown() override {
    SetSaveNameHook(oldHook_);
    SetOpenNameHook(oldOpen_);
    SetChoiceHook(oldChoice_);
  }
  QAction* Action(const char* name) {
    auto* a = app_->form1.findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_NE(a, nullptr) << name;
    return a;
  }
  struct Csv {
    QStringList header;
    std::vector<std::vector<QString>> rows;
  };
  static Csv ReadCsv(const QString& path) {
    Csv csv;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return csv;
    csv.header = QString::fromUtf8(f.readLine()).trimmed().split(',');
    while (!f.atEnd()) {
      const QStringList cells = QString::fromUtf8(f.readLine()).trimmed().split(',');
      csv.rows.emplace_back(cells.begin(), cells.end());
    }
    return csv;
  }

  QString saveAs_;
  int choice_ = 0;  // the picture's size on screen
  QStringList sizes_;
  SaveNameHook oldHook_;
  OpenNameHook oldOpen_;
  ChoiceHook oldChoice_;
};

TEST_F(ScopeLive, FileMenuExportItems) {
  WriteLoopbackIni();
  StartApp();
  QStringList items;
  QMenu* file = app_->form1.menuBar()->actions().value(0)->menu();
  ASSERT_NE(file, nullptr);
  for (QAction* a : file->actions())
    if (!a->isSeparator()) items << a->text();
  EXPECT_EQ(items, (QStringList{QStringLiteral("打开"), QStringLiteral("保存"), QStringLiteral("导出波形…")}));
  // No capture yet: nothing to save; the picture of the chart is there from
  // the start.
  EXPECT_FALSE(Action("ActionSave")->isEnabled());
  app_->form1.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&app_->form1));
  saveAs_ = ConfigPath(QStringLiteral("chart.png"));
  Action("ActionExport")->trigger();
  const QImage picture(ConfigPath(QStringLiteral("chart.png")));
  EXPECT_EQ(picture.size(), Find<QCustomPlot>(QStringLiteral("Chart1"))->size());
  // A size chosen from the list: the chart laid out at it.
  choice_ = int(sizes_.indexOf(QStringLiteral("1920×1080")));
  ASSERT_GT(choice_, 0) << sizes_.join(' ').toStdString();
  Action("ActionExport")->trigger();
  EXPECT_EQ(QImage(ConfigPath(QStringLiteral("chart.png"))).size(), QSize(1920, 1080));
  saveAs_ = ConfigPath(QStringLiteral("chart.svg"));
  Action("ActionExport")->trigger();
  QFile svg(ConfigPath(QStringLiteral("chart.svg")));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  EXPECT_TRUE(svg.readAll().contains("<svg"));
}

TEST_F(ScopeLive, Full16KCaptureOnTheChartAndItsCsvAsTheInstrumentHoldsIt) {
  if (!SimProcess::Available()) GTEST_SKIP() << "korvato-sim is not built";
  StartWithSim();
  // A 1 kHz sine of ±1 V on CH1 and the 1 kHz clock at TVCC on CH2, so a
  // page out of place would show.
  ASSERT_TRUE(probe_->WriteRegister(TVCC_SET_MV, 3300));
  ASSERT_TRUE(probe_->WriteRegisters(DAC_WAVE_MODE, {1, 1, uint16_t(-1000), 1000, 0, 1000, 50, 0, 0, 1}));
  auto* rate = Find<QComboBox>(QStringLiteral("ComboBoxFreq"));
  rate->setCurrentIndex(14);  // 5M
  emit rate->activated(14);
  Find<QComboBox>(QStringLiteral("ComboBoxSampleSize"))->setCurrentIndex(4);  // 16K
  int drawn = 0;
  QObject ctx;
  auto* chart = Find<QCustomPlot>(QStringLiteral("Chart1"));
  QObject::connect(chart, &QCustomPlot::afterReplot, &ctx, [&] {
    if (Samples(chart, 0).size() == 16384) ++drawn;
  });
  QTest::mouseClick(Find<QPushButton>(QStringLiteral("ButtonStartDSO")), Qt::LeftButton);
  // Two whole cycles after the settings took effect, then the page holds still.
  ASSERT_TRUE(WaitUntil([&] { return drawn >= 3; }, 30000)) << drawn;
  QTest::mouseClick(Find<QPushButton>(QStringLiteral("ButtonStopDSO")), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return app_->tcp.activity() == LinkActivity::Idle; }));
  QTest::qWait(100);
  for (int ch = 0; ch < 2; ++ch) {
    ASSERT_EQ(Samples(chart, ch).size(), 16384u) << ch;
    EXPECT_NEAR(LastTime(chart, ch), 3276.6, 1e-9);
  }
  ASSERT_TRUE(Action("ActionSave")->isEnabled());
  saveAs_ = ConfigPath(QStringLiteral("capture.csv"));
  Action("ActionExport")->trigger();

  const auto ch1 = probe_->ReadWavePages(CH1_WAVE_PAGE, 64), ch2 = probe_->ReadWavePages(CH2_WAVE_PAGE, 64);
  ASSERT_TRUE(ch1 && ch2);
  const Csv csv = ReadCsv(saveAs_);
  EXPECT_EQ(csv.header, (QStringList{QStringLiteral("time_s"), QStringLiteral("CH1_V"), QStringLiteral("CH2_V")}));
  ASSERT_EQ(csv.rows.size(), 16384u);
  double lo = 0, hi = 0;
  int high = 0;
  for (size_t i = 0; i < csv.rows.size(); ++i) {
    const auto& row = csv.rows[i];
    ASSERT_EQ(row.size(), 3u) << i;
    // Every number reads back as exactly what was captured.
    EXPECT_EQ(row[0].toDouble(), double(i) / 5e6) << i;
    EXPECT_EQ(row[1].toFloat(), (*ch1)[i]) << i;
    EXPECT_EQ(row[2].toFloat(), (*ch2)[i]) << i;
    lo = std::min(lo, double((*ch1)[i]));
    hi = std::max(hi, double((*ch1)[i]));
    high += (*ch2)[i] > 1.65f;
  }
  EXPECT_NEAR(lo, -1.0, 0.05);
  EXPECT_NEAR(hi, 1.0, 0.05);
  EXPECT_GT(high, 4000);  // 3.3 ms of a 1 kHz clock: about half high
  EXPECT_LT(high, 12000);

  // The same file in the waveform tools' command-line front end: two analog
  // channels under our names, the same values (it prints six digits).
  const QString sigrok = QStandardPaths::findExecutable(QStringLiteral("sigrok-cli"));
  if (sigrok.isEmpty()) GTEST_SKIP() << "sigrok-cli is not installed";
  const QString input = QStringLiteral("csv:column_formats=-,a,a:samplerate=5000000");
  QProcess show;
  show.start(sigrok, {QStringLiteral("-I"), input, QStringLiteral("-i"), saveAs_, QStringLiteral("--show")});
  ASSERT_TRUE(show.waitForFinished(30000));
  const QString shown = QString::fromUtf8(show.readAllStandardOutput());
  for (const char* line :
       {"Channels: 2", "- CH1_V: analog", "- CH2_V: analog", "Samplerate: 5000000", "Analog sample count: 16384"})
    EXPECT_TRUE(shown.contains(QString::fromLatin1(line))) << line << "\n" << shown.toStdString();
  QProcess values;
  values.start(sigrok, {QStringLiteral("-I"), input, QStringLiteral("-i"), saveAs_, QStringLiteral("-O"),
                        QStringLiteral("csv:header=false")});
  ASSERT_TRUE(values.waitForFinished(30000));
  // Only its rows of numbers; it also prints a line of column labels.
  const QRegularExpression number(QStringLiteral("^[-+0-9.eE]+,[-+0-9.eE]+$"));
  std::vector<std::pair<double, double>> read;
  for (const QByteArray& line : values.readAllStandardOutput().split('\n')) {
    const QString text = QString::fromUtf8(line).trimmed();
    if (!number.match(text).hasMatch()) continue;
    read.emplace_back(text.section(',', 0, 0).toDouble(), text.section(',', 1, 1).toDouble());
  }
  ASSERT_EQ(read.size(), 16384u);
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_NEAR(read[i].first, (*ch1)[i], 1e-5 * std::fabs((*ch1)[i]) + 1e-6) << i;
    EXPECT_NEAR(read[i].second, (*ch2)[i], 1e-5 * std::fabs((*ch2)[i]) + 1e-6) << i;
  }
}

// A capture saved and opened again shows what it showed when it was taken:
// the channels' statistics and the markers' readouts at the same places.
// A value of the measurement table ("1.000 kHz", "25.00 %", "3.000 V"):
// the number with its prefix applied; NaN for "—" or no item.
double TableValue(QTableWidget* table, int field, int channel) {
  const int rows = table->rowCount();
  const QTableWidgetItem* item = table->item(field % rows, 3 * (field / rows) + 1 + channel);
  const QStringList parts = item ? item->text().split(QLatin1Char(' ')) : QStringList();
  bool ok = false;
  const double v = parts.value(0).toDouble(&ok);
  if (!ok) return NAN;
  const QString unit = parts.value(1);
  const struct {
    const char* prefix;
    double scale;
  } prefixes[] = {{"n", 1e-9}, {"\u00b5", 1e-6}, {"m", 1e-3}, {"k", 1e3}, {"M", 1e6}};
  for (const auto& p : prefixes)
    if (unit.size() > 1 && unit.startsWith(QString::fromUtf8(p.prefix))) return v * p.scale;
  return v;
}

// The page against the simulator's probed signals, as a user checks a scope:
// a known square on CH1 measured in the table, a UART line on CH2 decoded back
// to the text sent.
TEST_F(ScopeLive, ProbedSignalsAreMeasuredAndDecodedOnThePage) {
  if (!SimProcess::Available()) GTEST_SKIP() << "korvato-sim is not built";
  StartWithSim(false, {QStringLiteral("--signal"), QStringLiteral("1=square:freq=1000:duty=25:low=0.5:high=3"),
                       QStringLiteral("--signal"), QStringLiteral("2=uart:baud=115200:text=Korvato:low=0:high=3.3")});
  auto* rate = Find<QComboBox>(QStringLiteral("ComboBoxFreq"));
  rate->setCurrentIndex(12);  // 1M
  emit rate->activated(12);
  Find<QComboBox>(QStringLiteral("ComboBoxSampleSize"))->setCurrentIndex(4);  // 16K
  auto* scope = app_->form1.findChild<ScopePanel*>();
  ASSERT_NE(scope, nullptr);
  DecodePanel* decode = scope->decodePanel();
  ASSERT_TRUE(decode->SetSpecs(QStringLiteral("uart:ch=2:baud=115200")));
  int drawn = 0;
  QObject ctx;
  QObject::connect(scope, &ScopePanel::captureDrawn, &ctx, [&](const ShownCapture& shown) {
    drawn += shown.points[0] == 16384 && shown.rateHz == 1e6;
  });
  QTest::mouseClick(Find<QPushButton>(QStringLiteral("ButtonStartDSO")), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return drawn >= 2; }, 30000)) << drawn;
  QTest::mouseClick(Find<QPushButton>(QStringLiteral("ButtonStopDSO")), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return app_->tcp.activity() == LinkActivity::Idle; }));
  QTest::qWait(100);
  // The capture on screen decoded once more, so the table and the rows are its.
  bool decoded = false;
  QObject::connect(decode, &DecodePanel::decoded, &ctx, [&] { decoded = true; });
  ASSERT_TRUE(decode->SetSpecs(QStringLiteral("uart:ch=2:baud=115200")));
  ASSERT_TRUE(WaitUntil([&] { return decoded; }, 30000));

  auto* table = Find<QTableWidget>(QStringLiteral("TableMeasurements"));
  const struct {
    int field;  // in the order of the table
    double want, tolerance;
  } ch1[] = {{0, 1000, 1}, {1, 1e-3, 1e-6}, {2, 25, 0.1}, {3, 2.5, 0.01}, {4, 0.5, 0.01}, {5, 3, 0.01},
             {6, 0.5 + 2.5 * 0.25, 0.02}};
  for (const auto& c : ch1) EXPECT_NEAR(TableValue(table, c.field, 0), c.want, c.tolerance) << c.field;
  EXPECT_NEAR(TableValue(table, 3, 1), 3.3, 0.01);  // the line's swing

  ASSERT_EQ(decode->shown().size(), 1u);
  const auto& out = decode->shown()[0];
  EXPECT_TRUE(out.error.empty()) << out.error;
  std::string text;
  for (const auto& a : out.annotations)
    if (a.row == "rx-data" && a.value) text += char(*a.value);
  // 16 ms of the line: the text, repeated, whatever byte the capture began in.
  EXPECT_NE(text.find("KorvatoKorvatoKorvato"), std::string::npos) << text;
  EXPECT_GT(decode->rows()->trackCount(), 0);
  EXPECT_FALSE(decode->table()->isHidden());
}

TEST_F(ScopeLive, CaptureOpenedAgainShowsItsReadouts) {
  if (!SimProcess::Available()) GTEST_SKIP() << "korvato-sim is not built";
  StartWithSim();
  ASSERT_TRUE(probe_->WriteRegisters(DAC_WAVE_MODE, {1, 1, uint16_t(-1000), 1000, 0, 1000, 50, 0, 0, 1}));
  app_->form1.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&app_->form1));
  auto* rate = Find<QComboBox>(QStringLiteral("ComboBoxFreq"));
  rate->setCurrentIndex(13);  // 2M
  emit rate->activated(13);
  Find<QComboBox>(QStringLiteral("ComboBoxSampleSize"))->setCurrentIndex(1);  // 2K
  auto* chart = Find<QCustomPlot>(QStringLiteral("Chart1"));
  int drawn = 0;
  QObject ctx;
  QObject::connect(chart, &QCustomPlot::afterReplot, &ctx, [&] { drawn += Samples(chart, 0).size() == 2048; });
  QTest::mouseClick(Find<QPushButton>(QStringLiteral("ButtonStartDSO")), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return drawn >= 3; }, 30000)) << drawn;
  QTest::mouseClick(Find<QPushButton>(QStringLiteral("ButtonStopDSO")), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return app_->tcp.activity() == LinkActivity::Idle; }));
  QTest::qWait(100);
  const auto readouts = [&] {
    // Markers T1 and T2 where a quarter and three quarters of the plot are,
    // in the same view.
    chart->xAxis->setRange(0, 1000);
    chart->replot();
    const QRect r = chart->axisRect()->rect();
    for (const auto& [button, fx] : {std::pair{Qt::LeftButton, 0.25}, std::pair{Qt::RightButton, 0.75}}) {
      const QPoint at(r.left() + int(fx * r.width()), r.center().y());
      QTest::mousePress(chart, button, Qt::NoModifier, at);
      QTest::mouseRelease(chart, button, Qt::NoModifier, at);
    }
    QStringList texts;
    for (const char* name : {"LabelMin1", "LabelMax1", "LabelDiff1", "LabelMin2", "LabelMax2", "LabelDiff2",
                             "LabelT1Now", "LabelT2Now", "LabelCh1Diff", "LabelCh2Diff", "LabelT2T1Diff",
                             "LabelT2T1Freq"})
      texts << Find<QLabel>(QString::fromLatin1(name))->text();
    return texts.join(QLatin1Char(' ')).toStdString();
  };
  const std::string taken = readouts();
  ASSERT_NE(taken.substr(0, 1), " ") << taken;
  for (const char* name : {"cap.sr", "cap.csv"}) {
    saveAs_ = ConfigPath(QString::fromLatin1(name));
    Action("ActionExport")->trigger();
    ASSERT_TRUE(QFileInfo::exists(saveAs_)) << name;
  }
  saveAs_ = ConfigPath(QStringLiteral("saved"));  // 保存: a session, the suffix added
  Action("ActionSave")->trigger();
  ASSERT_TRUE(QFileInfo::exists(ConfigPath(QStringLiteral("saved.sr"))));
  auto* scope = app_->form1.findChild<ScopePanel*>();
  ASSERT_NE(scope, nullptr);
  for (const char* name : {"cap.sr", "cap.csv", "saved.sr"}) {
    // Something else on screen first, so the readouts must come from the file.
    scope->FillDemo();
    for (const char* label : {"LabelMin1", "LabelMax2"}) Find<QLabel>(QString::fromLatin1(label))->clear();
    saveAs_ = ConfigPath(QString::fromLatin1(name));
    Action("ActionOpen")->trigger();
    EXPECT_EQ(scope->shownFile(), saveAs_);
    auto* source = Find<QLabel>(QStringLiteral("LabelSource"));
    EXPECT_TRUE(source->isVisible());
    EXPECT_TRUE(source->text().contains(QString::fromLatin1(name))) << source->text().toStdString();
    ASSERT_EQ(Samples(chart, 0).size(), 2048u) << name;
    EXPECT_NEAR(LastTime(chart, 1), 2047 * 0.5, 1e-9);
    EXPECT_EQ(readouts(), taken) << name;
  }
  EXPECT_FALSE(Find<QCheckBox>(QStringLiteral("CheckBoxAutoReadWave"))->isChecked());
  // A damaged file is refused with a message; the file shown stays.
  saveAs_ = ConfigPath(QStringLiteral("bad.sr"));
  QFile bad(saveAs_);
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("PK not a session");
  bad.close();
  QStringList messages;
  const MessageHook old = SetMessageHook([&](QWidget*, const QString& text) { messages << text; });
  Action("ActionOpen")->trigger();
  SetMessageHook(old);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(QStringLiteral("bad.sr"))) << messages[0].toStdString();
  EXPECT_EQ(scope->shownFile(), ConfigPath(QStringLiteral("saved.sr")));
  EXPECT_EQ(readouts(), taken);
}

}  // namespace
}  // namespace korvato::testing
