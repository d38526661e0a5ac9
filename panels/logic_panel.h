#pragma once
// "逻辑分析仪": chart Chart2 with the fourteen traces D0 … D13, each on its
// own level. Nothing feeds it capture data yet; it shows the demonstration
// pattern from start-up.
#include <QWidget>

class QCustomPlot;

namespace korvato {

class LogicPanel : public QWidget {
  Q_OBJECT
 public:
  explicit LogicPanel(QWidget* parent = nullptr);
  void FillDemo();

 private:
  QCustomPlot* chart_ = nullptr;
};

}  // namespace korvato
