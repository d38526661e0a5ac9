#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <csignal>
#include <functional>

#include "commands.h"

namespace korvato::cli {
namespace {
std::atomic<bool> gInterrupted{false};
// The handler's byte wakes the event loop through the notifier.
int gWake[2] = {-1, -1};
QSocketNotifier* gNotifier = nullptr;

void OnSignal(int) {
  gInterrupted = true;
  if (gWake[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(gWake[1], &byte, 1);
  }
}
thread_local std::function<bool()> tInterruptCheck;
}  // namespace

bool Interrupted() { return gInterrupted.load() || (tInterruptCheck && tInterruptCheck()); }

void SetInterruptCheck(std::function<bool()> check) { tInterruptCheck = std::move(check); }

bool HasInterruptCheck() { return bool(tInterruptCheck); }

void WatchInterrupts() {
  if (!gNotifier && ::pipe(gWake) == 0) {
    gNotifier = new QSocketNotifier(gWake[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(gNotifier, &QSocketNotifier::activated, [] {
      char bytes[16];
      [[maybe_unused]] const ssize_t n = ::read(gWake[0], bytes, sizeof bytes);
    });
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
}

void WhenInterrupted(const QObject* context, std::function<void()> then) {
  if (!gNotifier) return;
  QObject::connect(gNotifier, &QSocketNotifier::activated, context, [then = std::move(then)] { then(); });
}

}  // namespace korvato::cli
