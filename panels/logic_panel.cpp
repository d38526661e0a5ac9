/*
 * Sets up a chart of fourteen stepped logic traces and can fill it with a made-up pattern.
 * FillDemo() computes the levels once, plots them and then hands the same levels to the decode
 * panel, so both work on the same samples. It draws into the graphs the constructor adds, by
 * index.
 */
#include "logic_panel.h"

#include <qcustomplot.h>
#include <QVBoxLayout>

#include "chart_mouse.h"
#include "decode_panel.h"

namespace korvato {

LogicPanel::LogicPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PanelLogic"));
  chart_ = new QCustomPlot(this);
  chart_->setObjectName(QStringLiteral("Chart2"));
  auto* v = new QVBoxLayout(this);
  v->addWidget(chart_, 1);
  decode_ = new DecodePanel(chart_, 14, this);
  v->addWidget(decode_);
  // Level 0 is at the top, so D13 is drawn highest and D0, at 13, lowest.
  chart_->yAxis->setRangeReversed(true);
  // One tick a level, labelled as a whole number.
  auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
  ticker->setTickStep(1);
  ticker->setScaleStrategy(QCPAxisTickerFixed::ssNone);
  chart_->yAxis->setTicker(ticker);
  chart_->yAxis->setNumberFormat(QStringLiteral("f"));
  chart_->yAxis->setNumberPrecision(0);
  mouse_ = new ChartMouse(chart_, Qt::RightButton);
  for (int n = 0; n < 14; ++n) {
    QCPGraph* g = chart_->addGraph();
    g->setName(QStringLiteral("D%1").arg(n));
    g->setLineStyle(QCPGraph::lsStepLeft);
    g->setAdaptiveSampling(true);
  }
}

void LogicPanel::FillDemo() {
  QVector<double> x(4096), y(4096);
  for (int i = 0; i < 4096; ++i) x[i] = i;
  std::vector<std::vector<uint8_t>> levels(14, std::vector<uint8_t>(4096));
  for (int n = 0; n < 14; ++n) {
    const int m = n + 2;
    for (int i = 0; i < 4096; ++i) {
      // Period n + 2 with one low sample in it: D1 has m = 3 and runs 1, 0, 1.
      levels[size_t(n)][size_t(i)] = i % m != m / 2;
      y[i] = (13 - n) + (levels[size_t(n)][size_t(i)] ? 0.8 : 0.2);
    }
    // The true vouches that x is already ascending, which spares a sort.
    chart_->graph(n)->setData(x, y, true);
  }
  // One sample a unit of the time axis; the pattern has no rate of its own.
  decode_->ShowLogic(std::move(levels), 1e6, 0, 1);
  chart_->yAxis->setRange(0, 13.8);
  chart_->xAxis->setRange(-100, 1200);
  chart_->replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace korvato
