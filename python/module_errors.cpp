/*
 * Chooses the ErrorKind for a failed call, from the completion of a single request or from the
 * failure of a whole command; both functions always throw.
 */
#include "module_errors.h"

#include "cli/commands.h"
#include "cli/session.h"

namespace korvato::python {

void ThrowCompletion(const Completion& c, const std::string& what, const std::string& why) {
  const std::string message = what + ": " + why;
  switch (c.outcome) {
    case Outcome::Exception:
      throw ModuleError(ErrorKind::Exception, message, c.exceptionCode);
    case Outcome::TimedOut:
      throw ModuleError(ErrorKind::TimedOut, message);
    case Outcome::Cancelled:
      // A cancellation without an interrupt falls through to the last line, as a Transfer for a
      // job and Failed otherwise.
      if (cli::Interrupted()) throw ModuleError(ErrorKind::Interrupted, message);
      break;
    default:
      break;
  }
  throw ModuleError(c.isJob ? ErrorKind::Transfer : ErrorKind::Failed, message);
}

void ThrowFailure(const cli::Failure& f, bool transfer) {
  // The tests run in order of precedence: an interrupt wins over whatever failure it caused along
  // the way.
  if (cli::Interrupted()) throw ModuleError(ErrorKind::Interrupted, f.what(), 0, f.details);
  if (dynamic_cast<const cli::RunEndUnseen*>(&f)) throw ModuleError(ErrorKind::TimedOut, f.what(), 0, f.details);
  if (f.details.value("lua_error", false)) throw ModuleError(ErrorKind::Lua, f.what(), 0, f.details);
  // This record outlives a call, so callers reset it before they start the work.
  if (const auto& c = cli::LastFailedCompletion()) {
    if (c->outcome == Outcome::Exception)
      throw ModuleError(ErrorKind::Exception, f.what(), c->exceptionCode, f.details);
    if (c->outcome == Outcome::TimedOut) throw ModuleError(ErrorKind::TimedOut, f.what(), 0, f.details);
  }
  throw ModuleError(transfer ? ErrorKind::Transfer : ErrorKind::Failed, f.what(), 0, f.details);
}

}  // namespace korvato::python
