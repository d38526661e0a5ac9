#pragma once
// A call that waits on the instrument runs without the GIL, so other Python
// threads go on; a signal (Ctrl-C) that arrives meanwhile stops the wait
// the way the command line's SIGINT does, and its exception is raised once
// the call has wound down.
#include <pybind11/pybind11.h>

#include <exception>
#include <optional>

namespace korvato::python {

// Stops every wait of every thread (a fleet cancelled from its caller).
void CancelAll(bool on);

class SignalWatch {
 public:
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;
  // With the GIL held: the signal handler's exception, if one was raised.
  void RaiseIfSignalled();
};

template <typename F>
auto Blocking(F&& f) {
  SignalWatch watch;
  std::optional<decltype(f())> result;
  std::exception_ptr error;
  {
    pybind11::gil_scoped_release nogil;
    try {
      result.emplace(f());
    } catch (...) {
      error = std::current_exception();
    }
  }
  watch.RaiseIfSignalled();
  if (error) std::rethrow_exception(error);
  return std::move(*result);
}

}  // namespace korvato::python
