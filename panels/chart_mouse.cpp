/*
 * Adds mouse control of the horizontal axis to a chart through an event filter: dragging with the
 * zoom button draws a band and zooms to it on release, and Backspace returns to the range before.
 * A press that hardly moves is reported as a click, and each mouse move is passed on as a signal.
 * The press position and the span start are tracked separately, since any button can click but one
 * button zooms.
 */
#include "chart_mouse.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <cmath>

namespace korvato {
namespace {

// A span narrower than this is a click, not a zoom.
constexpr double kMinSpanPixels = 3;

}  // namespace

ChartMouse::ChartMouse(QCustomPlot* chart, Qt::MouseButton zoomButton)
    : QObject(chart), chart_(chart), zoomButton_(zoomButton) {
  chart->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  chart->axisRect()->setRangeDrag(Qt::Horizontal);
  chart->axisRect()->setRangeZoom(Qt::Horizontal);
  chart->axisRect()->setRangeDragAxes(chart->xAxis, nullptr);
  chart->axisRect()->setRangeZoomAxes(chart->xAxis, nullptr);
  chart->setFocusPolicy(Qt::ClickFocus);  // for Backspace
  chart->setMouseTracking(true);
  band_ = new QCPItemRect(chart);
  band_->setClipToAxisRect(true);
  band_->setSelectable(false);
  band_->setPen(QPen(QColor(128, 128, 128), 0, Qt::DashLine));  // seen on dark and light charts
  band_->setBrush(QColor(128, 128, 128, 60));
  // Horizontally the band follows plot coordinates; vertically it uses ratios of the axis rect, so
  // 0 to 1 covers the full height whatever the y range is.
  for (QCPItemPosition* p : {band_->topLeft, band_->bottomRight}) {
    p->setTypeX(QCPItemPosition::ptPlotCoords);
    p->setTypeY(QCPItemPosition::ptAxisRectRatio);
    p->setAxes(chart->xAxis, chart->yAxis);
  }
  band_->topLeft->setCoords(0, 0);
  band_->bottomRight->setCoords(0, 1);
  band_->setVisible(false);
  chart->installEventFilter(this);
}

// Undoes band zooms, newest first; ranges changed by wheel or drag are not recorded. Does nothing
// when the history is empty.
void ChartMouse::StepBack() {
  if (history_.empty()) return;
  chart_->xAxis->setRange(history_.back());
  history_.pop_back();
  chart_->replot(QCustomPlot::rpQueuedReplot);
}

// Needs spanFrom_ to be set, as it is dereferenced unchecked.
void ChartMouse::ShowBand(double toPixel) {
  band_->topLeft->setCoords(chart_->xAxis->pixelToCoord(*spanFrom_), 0);
  band_->bottomRight->setCoords(chart_->xAxis->pixelToCoord(toPixel), 1);
  band_->setVisible(true);
  chart_->replot(QCustomPlot::rpQueuedReplot);
}

bool ChartMouse::eventFilter(QObject* watched, QEvent* event) {
  if (watched != chart_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() == zoomButton_) spanFrom_ = e->position().x();
      pressAt_ = e->position();
      break;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (spanFrom_) ShowBand(e->position().x());
      // Once the pointer has moved 3 pixels the click is off, even if it comes back to where it
      // started.
      if (pressAt_ && (e->position() - *pressAt_).manhattanLength() >= kMinSpanPixels) pressAt_.reset();
      emit moved(chart_, e->position());
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (pressAt_ && (e->position() - *pressAt_).manhattanLength() < kMinSpanPixels)
        emit clicked(chart_, e->button(), e->position());
      pressAt_.reset();
      if (e->button() != zoomButton_ || !spanFrom_) break;
      const double from = *spanFrom_, to = e->position().x();
      spanFrom_.reset();
      band_->setVisible(false);
      // Just the horizontal distance counts: a drag of 2 across and 10 down is neither a click nor
      // a zoom.
      if (std::fabs(to - from) >= kMinSpanPixels) {
        history_.push_back(chart_->xAxis->range());
        // A drag from right to left works too, because QCPRange puts its bounds in order.
        chart_->xAxis->setRange(QCPRange(chart_->xAxis->pixelToCoord(from), chart_->xAxis->pixelToCoord(to)));
      }
      chart_->replot(QCustomPlot::rpQueuedReplot);
      break;
    }
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace) {
        StepBack();
        return true;
      }
      break;
    default:
      break;
  }
  // Returning false lets the chart still handle the event itself; Backspace is the one that is
  // consumed.
  return false;
}

}  // namespace korvato
