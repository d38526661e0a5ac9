#pragma once
// A chart's mouse beyond QCustomPlot's own left-button pan and wheel zoom: a
// span dragged with the zoom button zooms the time axis to it, each zoom is
// kept and Backspace steps back through them, and every move and button click
// (a press and release without a drag, so a pan sets no marker) is reported
// in pixels for the oscilloscope's cursor and marker handlers, which both
// charts share. The vertical axes never move with the time axis.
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
  void clicked(QCustomPlot* chart, Qt::MouseButton button, QPointF pixel);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowBand(double toPixel);

  QCustomPlot* chart_;
  Qt::MouseButton zoomButton_;
  QCPItemRect* band_ = nullptr;
  std::optional<double> spanFrom_;  // pixel x where the zoom button went down
  std::optional<QPointF> pressAt_;  // where the last button went down, until it moves away
  std::vector<QCPRange> history_;
};

}  // namespace korvato
