#pragma once
// What a failed call raises in Python, decided in C++ from the completion
// that ended it, not from its message: the module turns each kind into its
// exception class.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "cli/errors.h"
#include "link/events.h"

namespace korvato::python {

enum class ErrorKind {
  Failed,       // korvato.Error
  TimedOut,     // korvato.TimeoutError: no reply, or a Lua run's end not seen
  Exception,    // korvato.ExceptionReply, with the code
  Transfer,     // korvato.TransferError, with the entries
  Lua,          // korvato.LuaError: the run ended in an error
  Usage,        // ValueError: nothing was sent
  Interrupted,  // the Python signal handler's exception (KeyboardInterrupt)
};

struct ModuleError : std::runtime_error {
  ModuleError(ErrorKind kind, const std::string& message, int code = 0,
              nlohmann::json details = nlohmann::json::object())
      : std::runtime_error(message), kind(kind), code(code), details(std::move(details)) {}
  ErrorKind kind;
  int code;  // the exception code of an ExceptionReply
  nlohmann::json details;
};

// A completion that is no answer, as the error it raises; `what` leads the
// message ("the read of CH1_VOLT (0x000C)").
[[noreturn]] void ThrowCompletion(const Completion& c, const std::string& what, const std::string& why);

// A failure of a command-line core: the completion it described (if any)
// picks the kind; `transfer` makes the rest a TransferError.
[[noreturn]] void ThrowFailure(const cli::Failure& f, bool transfer);

}  // namespace korvato::python
