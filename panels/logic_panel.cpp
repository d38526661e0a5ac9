#include "logic_panel.h"

#include <qcustomplot.h>
#include <QVBoxLayout>

#include "chart_mouse.h"

namespace korvato {

LogicPanel::LogicPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PanelLogic"));
  chart_ = new QCustomPlot(this);
  chart_->setObjectName(QStringLiteral("Chart2"));
  auto* v = new QVBoxLayout(this);
  v->addWidget(chart_);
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
  for (int n = 0; n < 14; ++n) {
    const int m = n + 2;
    for (int i = 0; i < 4096; ++i) y[i] = (13 - n) + (i % m == m / 2 ? 0.2 : 0.8);
    chart_->graph(n)->setData(x, y, true);
  }
  chart_->yAxis->setRange(0, 13.8);
  chart_->xAxis->setRange(-100, 1200);
  chart_->replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace korvato
