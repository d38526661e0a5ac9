#include "qt_thread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <memory>
#include <mutex>

namespace korvato::python {

void EnsureQtOnThisThread() {
  static std::once_flag made;
  std::call_once(made, [] {
    if (QCoreApplication::instance()) return;
    // Kept for the life of the process: Qt holds on to argc and argv, and
    // an interpreter may still drop instruments while it shuts down.
    static int argc = 1;
    static char name[] = "korvato";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
  });
  // A loop object gives a thread Qt did not start its dispatcher.
  thread_local std::unique_ptr<QEventLoop> loop = std::make_unique<QEventLoop>();
}

}  // namespace korvato::python
