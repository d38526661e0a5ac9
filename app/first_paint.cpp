#include "first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace korvato {
namespace {

class FirstPaintWatch : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // After this paint has finished.
      QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    }
    return QObject::eventFilter(o, e);
  }

 private:
  bool seen_ = false;
};

}  // namespace

void QuitAfterFirstPaint(QWidget* window) { window->installEventFilter(new FirstPaintWatch(window)); }

}  // namespace korvato
