#include "blocking.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "cli/commands.h"

namespace korvato::python {
namespace {

std::atomic<bool> gCancelAll{false};
// Python runs its signal handlers on the main thread only.
const std::thread::id kMainThread = std::this_thread::get_id();
// How often a waiting main thread takes the GIL to let a handler run.
constexpr auto kSignalPoll = std::chrono::milliseconds(20);

struct Pending {
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  std::chrono::steady_clock::time_point polled{};
  bool signalled() const { return type != nullptr; }
};
thread_local Pending tPending;

bool Stop() {
  if (gCancelAll.load() || tPending.signalled()) return true;
  if (std::this_thread::get_id() != kMainThread) return false;
  const auto now = std::chrono::steady_clock::now();
  if (now - tPending.polled < kSignalPoll) return false;
  tPending.polled = now;
  pybind11::gil_scoped_acquire gil;
  if (PyErr_CheckSignals() != 0) PyErr_Fetch(&tPending.type, &tPending.value, &tPending.traceback);
  return tPending.signalled();
}

}  // namespace

void CancelAll(bool on) { gCancelAll = on; }

SignalWatch::SignalWatch() { cli::SetInterruptCheck(Stop); }

SignalWatch::~SignalWatch() {
  cli::SetInterruptCheck({});
  if (tPending.signalled()) {
    Py_XDECREF(tPending.type);
    Py_XDECREF(tPending.value);
    Py_XDECREF(tPending.traceback);
  }
  tPending = {};
}

void SignalWatch::RaiseIfSignalled() {
  cli::SetInterruptCheck({});
  if (!tPending.signalled()) return;
  PyErr_Restore(tPending.type, tPending.value, tPending.traceback);
  tPending = {};
  throw pybind11::error_already_set();
}

}  // namespace korvato::python
