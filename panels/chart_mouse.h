#pragma once
// A chart's mouse beyond QCustomPlot's own left-button pan and wheel zoom: a
// span dragged with the zoom button zooms the time axis to it, each zoom is
// kept and Backspace steps back through them, and every move and button press
// is reported in pixels for the oscilloscope's cursor and marker handlers,
// which both charts share. The vertical axes never move with the time axis.
#include <QObject>
#include <QPointF>
#include <optional>
#include <vector>

#include <qcustomplot.h>

namespace korvato {

class ChartMouse : public QObject {
  Q_OBJECT
 public:
  ChartMouse(QCustomPlot* chart, Qt::MouseButton zoomButton);

  // Backspace: the time range before the last span zoom.
  void StepBack();
  size_t zoomDepth() const { return history_.size(); }

 signals:
  void moved(QCustomPlot* chart, QPointF pixel);
  void pressed(QCustomPlot* chart, Qt::MouseButton button, QPointF pixel);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowBand(double toPixel);

  QCustomPlot* chart_;
  Qt::MouseButton zoomButton_;
  QCPItemRect* band_ = nullptr;
  std::optional<double> spanFrom_;  // pixel x where the zoom button went down
  std::vector<QCPRange> history_;
};

}  // namespace korvato
