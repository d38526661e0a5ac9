/*
 * Runs a callback once after a window's first paint, using an event filter that is a child of the
 * window and is destroyed with it.
 */
#include "first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace korvato {
namespace {

class FirstPaintWatch : public QObject {
 public:
  FirstPaintWatch(QObject* parent, std::function<void()> then) : QObject(parent), then_(std::move(then)) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && !seen_) {
      // Set before the timer starts, so later paints queue nothing more.
      seen_ = true;
      // After this paint has finished.
      QTimer::singleShot(0, this, then_);
    }
    // The base class returns false, which lets the paint reach the window.
    return QObject::eventFilter(o, e);
  }

 private:
  std::function<void()> then_;
  bool seen_ = false;
};

}  // namespace

void AfterFirstPaint(QWidget* window, std::function<void()> then) {
  window->installEventFilter(new FirstPaintWatch(window, std::move(then)));
}

void QuitAfterFirstPaint(QWidget* window) {
  AfterFirstPaint(window, [] { QCoreApplication::exit(0); });
}

}  // namespace korvato
