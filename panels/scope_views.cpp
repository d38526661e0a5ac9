/*
 * Shows the current capture as a measurement table, a spectrum or an XY curve, one per tab. Show
 * stores the samples, rate and mode, and ShowCurrent works out the selected tab from them, whether
 * a new capture, a tab change or the page's return to sight asks for it. Out of sight, Show only
 * sets stale_, and showEvent catches up once. The stored spans do not own their samples, so the
 * caller must keep these alive and in place until the next Show.
 */
#include "scope_views.h"

#include <qcustomplot.h>
#include <QHeaderView>
#include <QTableWidget>
#include <utility>

#include "panels/model/scope_mode.h"
#include "panels/model/frequency_content.h"
#include "panels/model/waveform_measurements.h"
#include "out_of_sight.h"
#include "plain_text_delegate.h"

namespace korvato {
namespace {

const QColor kChannelColours[2] = {QColor(1, 233, 248), QColor(254, 252, 5)};

QCustomPlot* Plot(QWidget* parent, const QString& name, const QString& xLabel, const QString& yLabel) {
  auto* plot = new QCustomPlot(parent);
  plot->setObjectName(name);
  plot->setAccessibleName(name);
  plot->xAxis->setLabel(xLabel);
  plot->yAxis->setLabel(yLabel);
  // Dragging and zooming last only until the next draw with samples, since ShowSpectrum and ShowXy
  // set the axis ranges anew.
  plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  plot->setMinimumHeight(120);
  return plot;
}

}  // namespace

ScopeViews::ScopeViews(QWidget* parent) : QTabWidget(parent) {
  setObjectName(QStringLiteral("ScopeViews"));
  const QString headers[] = {tr("频率"),   tr("周期"),   tr("占空比"), tr("峰峰值"),   tr("最小值"),
                             tr("最大值"), tr("平均值"), tr("有效值"), tr("上升时间"), tr("下降时间")};
  // Two blocks of five measurements side by side, each a name with CH1's and
  // CH2's value, so the table fits under the chart at the window's size. The
  // names are a column rather than a row header: with one header only the
  // table has no nameless corner button.
  const int rows = int(kMeasurementFields.size() + 1) / 2;
  table_ = new QTableWidget(rows, 6, this);
  table_->setObjectName(QStringLiteral("TableMeasurements"));
  table_->setAccessibleName(tr("自动测量"));
  table_->setItemDelegate(new PlainTextDelegate(table_));
  table_->setWordWrap(false);
  for (int block = 0; block < 2; ++block) {
    // An empty item keeps the header blank; without one QTableWidget would show the column's
    // number.
    table_->setHorizontalHeaderItem(3 * block, new QTableWidgetItem(QString()));
    table_->setHorizontalHeaderItem(3 * block + 1, new QTableWidgetItem(QStringLiteral("CH1")));
    table_->setHorizontalHeaderItem(3 * block + 2, new QTableWidgetItem(QStringLiteral("CH2")));
  }
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setAccessibleName(table_->accessibleName());
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table_->horizontalHeader()->setMinimumSectionSize(8);
  // The name columns take the width of their text and the value columns share the rest. This has
  // to follow the call for the whole header above, which would otherwise set these two back to
  // Stretch.
  for (const int c : {0, 3}) table_->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  // A size smaller than the page's, so ten values fit under the chart.
  QFont small = table_->font();
  // A 9 pt font becomes 7.5 pt, and 8 pt stops at 7. A font set in pixels reports -1 and gets 7 as
  // well.
  small.setPointSizeF(std::max(7.0, small.pointSizeF() - 1.5));
  table_->setFont(small);
  table_->horizontalHeader()->setFont(small);
  table_->setShowGrid(false);
  const int rowHeight = QFontMetrics(small).height() + 1;
  table_->verticalHeader()->setDefaultSectionSize(rowHeight);
  table_->verticalHeader()->setMinimumSectionSize(rowHeight);
  table_->horizontalHeader()->setFixedHeight(rowHeight + 2);
  for (int k = 0; k < int(kMeasurementFields.size()); ++k) {
    // Fills the first block downwards, then the second. With five rows, k = 7 gives row 2 and
    // column 3, so its values go to columns 4 and 5. ShowTable repeats this sum and must change
    // with it.
    const int r = k % rows, c = 3 * (k / rows);
    auto* name = new QTableWidgetItem(headers[k]);
    name->setForeground(palette().color(QPalette::PlaceholderText));
    table_->setItem(r, c, name);
    // The value cells are created here because ShowTable sets their text without checking that the
    // item exists.
    table_->setItem(r, c + 1, new QTableWidgetItem(QString()));
    table_->setItem(r, c + 2, new QTableWidgetItem(QString()));
  }
  // Room for all rows, the header (rowHeight + 2) and the frame above and below. The vertical
  // scroll bar is switched off, so a row beyond this height could not be scrolled to.
  table_->setFixedHeight(rowHeight * rows + rowHeight + 2 + 2 * table_->frameWidth());
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The height is fixed for the whole tab widget, so the table's size also decides the room the
  // two plots get.
  setFixedHeight(table_->height() + tabBar()->sizeHint().height() + 4);
  addTab(table_, tr("测量"));

  spectrum_ = Plot(this, QStringLiteral("ChartSpectrum"), QStringLiteral("Hz"), QStringLiteral("dBV"));
  for (int ch = 0; ch < 2; ++ch) {
    QCPGraph* g = spectrum_->addGraph();
    g->setName(ch == 0 ? QStringLiteral("SpectrumCH1") : QStringLiteral("SpectrumCH2"));
    g->setPen(QPen(kChannelColours[ch].darker(130)));
  }
  addTab(spectrum_, tr("频谱"));

  xy_ = Plot(this, QStringLiteral("ChartXY"), QStringLiteral("CH1 (V)"), QStringLiteral("CH2 (V)"));
  curve_ = new QCPCurve(xy_->xAxis, xy_->yAxis);
  curve_->setName(QStringLiteral("CurveXY"));
  addTab(xy_, QStringLiteral("XY"));
  // Connected once all tabs are in, because adding the first tab already changes the current one
  // and would start a draw before the other views exist.
  connect(this, &QTabWidget::currentChanged, this, &ScopeViews::ShowCurrent);
}

void ScopeViews::Show(std::array<std::span<const float>, 2> channels, double rateHz, int mode) {
  channels_ = channels;
  rateHz_ = rateHz;
  mode_ = mode;
  stale_ = OutOfSight(this);
  if (!stale_) ShowCurrent();
}

void ScopeViews::showEvent(QShowEvent* event) {
  QTabWidget::showEvent(event);
  // Clears the mark while testing it, so being shown again without a new capture works nothing
  // out.
  if (std::exchange(stale_, false)) ShowCurrent();
}

void ScopeViews::ShowCurrent() {
  if (currentWidget() == table_) ShowTable();
  if (currentWidget() == spectrum_) ShowSpectrum();
  if (currentWidget() == xy_) ShowXy();
}

void ScopeViews::ShowTable() {
  const int rows = table_->rowCount();
  for (int ch = 0; ch < 2; ++ch) {
    // CH1 has columns 1 and 4, CH2 columns 2 and 5. A hidden channel keeps its old texts, which
    // are overwritten when it has samples again.
    table_->setColumnHidden(1 + ch, channels_[size_t(ch)].empty());
    table_->setColumnHidden(4 + ch, channels_[size_t(ch)].empty());
    if (channels_[size_t(ch)].empty()) continue;
    const WaveformMeasurements m = MeasureWaveform(channels_[size_t(ch)], rateHz_);
    for (size_t k = 0; k < kMeasurementFields.size(); ++k) {
      const MeasurementField& f = kMeasurementFields[k];
      // CH1 of the current sensor reads milliamperes: its levels are in mA.
      const char* unit = std::string(f.unit) == "V" ? ChannelUnit(mode_, ch) : f.unit;
      // f.value is a pointer to a member of the measurements, so one loop reads every field. An
      // empty optional is passed on as it is, and MeasurementText gets to word it.
      std::optional<double> v = m.*f.value;
      // A level of 250 in mA is handed over as 0.25 with the unit A.
      if (v && std::string(unit) == "mA") *v /= 1000;  // MeasurementText adds the prefix
      const std::string text = MeasurementText(v, std::string(unit) == "mA" ? "A" : unit);
      table_->item(int(k) % rows, 3 * (int(k) / rows) + 1 + ch)->setText(QString::fromStdString(text));
    }
  }
}

void ScopeViews::ShowSpectrum() {
  // Starting values that the first shown channel replaces: top rises to the highest peak of the
  // shown channels, bottom falls to 120 dB below it.
  double top = -200, bottom = 0;
  for (int ch = 0; ch < 2; ++ch) {
    QCPGraph* g = spectrum_->graph(ch);
    g->setVisible(!channels_[size_t(ch)].empty());
    if (channels_[size_t(ch)].empty()) continue;
    const Spectrum s = ComputeSpectrum(channels_[size_t(ch)], rateHz_);
    QVector<QCPGraphData> points(qsizetype(s.dbv.size()));
    for (size_t k = 0; k < s.dbv.size(); ++k) {
      points[qsizetype(k)] = QCPGraphData(s.frequency(k), s.dbv[k]);
      top = std::max(top, s.dbv[k]);
    }
    bottom = std::min(bottom, top - 120);
    // True says the points are already sorted, so frequency(k) must rise with k.
    g->data()->set(points, true);
  }
  // The axis ends at half the sample rate: 1 MHz sampling shows 0 to 500 kHz.
  spectrum_->xAxis->setRange(0, rateHz_ / 2);
  // A highest peak of 0 dBV gives a range from -120 to 10, unless kSpectrumFloorDbv lies above
  // -120 and cuts it off there.
  spectrum_->yAxis->setRange(std::max(bottom, kSpectrumFloorDbv), top + 10);
  spectrum_->replot(QCustomPlot::rpQueuedReplot);
}

void ScopeViews::ShowXy() {
  const auto& [x, y] = channels_;
  const size_t n = std::min(x.size(), y.size());
  QVector<QCPCurveData> points(static_cast<qsizetype>(n));
  // The sample index is the curve's sort key, so points are joined in the order they were taken,
  // not by voltage.
  for (size_t i = 0; i < n; ++i) points[qsizetype(i)] = QCPCurveData(double(i), double(x[i]), double(y[i]));
  curve_->data()->set(points, true);
  // If either channel is hidden n is 0: the curve is emptied and the axes keep their last ranges.
  if (n) xy_->rescaleAxes();
  xy_->replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace korvato
