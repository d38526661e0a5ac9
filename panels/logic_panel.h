#pragma once
// "逻辑分析仪": chart Chart2 with the fourteen traces D0 … D13, each on its
// own level. Nothing feeds it capture data yet; it shows the demonstration
// pattern from start-up. It pans with the left button and zooms to a span
// dragged with the right one; its mouse reports go to the oscilloscope's
// cursor and marker handlers (see chartMouse()). Its traces go through
// the protocol decoders of the panel under the chart.
#include <QWidget>

class QCustomPlot;

namespace korvato {

class ChartMouse;
class DecodePanel;

class LogicPanel : public QWidget {
  Q_OBJECT
 public:
  explicit LogicPanel(QWidget* parent = nullptr);
  void FillDemo();
  ChartMouse* chartMouse() const { return mouse_; }
  DecodePanel* decodePanel() const { return decode_; }

 private:
  QCustomPlot* chart_ = nullptr;
  ChartMouse* mouse_ = nullptr;
  DecodePanel* decode_ = nullptr;  // the traces D0 … D13 are channels 1 … 14
};

}  // namespace korvato
