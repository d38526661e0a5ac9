/*
 * Turns SIGINT and SIGTERM into an ordinary close of a window. The handler only sends a byte
 * through a socket pair; a notifier on the other end wakes the event loop, which reads the byte
 * and closes the window outside signal context. The signals are held back first and let through
 * once the handlers are in place.
 */
#include "close_on_signal.h"

#include <sys/socket.h>
#include <unistd.h>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <pthread.h>

#include <csignal>

namespace korvato {
namespace {

int g_pipe[2] = {-1, -1};

// Only async-signal-safe work here: one byte into the pipe.
void OnSignal(int) {
  const char b = 1;
  [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &b, 1);
}

sigset_t TerminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

void HoldTerminationSignals() {
  const sigset_t set = TerminationSignals();
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool CloseOnTerminationSignals(QWidget* window) {
  if (g_pipe[0] >= 0) return true;
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pipe) != 0) return false;
  auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, window);
  QPointer<QWidget> target(window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [target] {
    char buf[16];
    // Left unread, the byte would make the notifier fire again. Up to 16 are taken at once, so
    // signals in quick succession may share one close.
    [[maybe_unused]] ssize_t n = ::read(g_pipe[0], buf, sizeof buf);
    if (target) target->close();
  });
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  const bool ok = ::sigaction(SIGINT, &sa, nullptr) == 0 && ::sigaction(SIGTERM, &sa, nullptr) == 0;
  // Only this thread takes them: the others were started with them held.
  const sigset_t set = TerminationSignals();
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  return ok;
}

}  // namespace korvato
