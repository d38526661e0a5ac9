/*
 * Runs one subcommand through a parser and command set built afresh for the call, gathers its
 * output in a Kept, and rethrows the command line's own errors as ModuleError.
 */
#include "cli_command.h"

#include "cli/commands.h"
#include "cli/errors.h"
#include "cli/output.h"
#include "cli/session.h"
#include "kept_report.h"
#include "module_errors.h"

namespace korvato::python {

Kept RunCliCommand(const cli::Connection& c, const std::vector<std::string>& args, bool transfer) {
  CLI::App app{"korvato", "korvato"};
  app.require_subcommand(1);
  cli::CommandSet set;
  cli::AddRegisterCommands(app, set);
  cli::AddLiveCommands(app, set);
  cli::AddCaptureCommand(app, set);
  cli::AddLuaCommand(app, set);
  cli::AddTransferCommands(app, set);
  cli::AddJobCommand(app, set);
  Kept result;
  KeptReport report(result);
  // ThrowFailure picks the error kind from this record, so one left by an earlier call would
  // mislabel a failure here.
  cli::LastFailedCompletion().reset();
  try {
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
    app.parse(reversed);
    const cli::Task task = set.prepare(report);
    task(c, report);
  } catch (const CLI::ParseError& e) {
    throw ModuleError(ErrorKind::Usage, e.what());
  } catch (const cli::UsageError& e) {
    throw ModuleError(ErrorKind::Usage, e.what());
  } catch (const cli::Failure& e) {
    ThrowFailure(e, transfer);
  }
  // A command that reports no document leaves null here, and erasing a key from null throws.
  if (!result.document.is_object()) result.document = nlohmann::json::object();
  result.document.erase("ok");
  return result;
}

}  // namespace korvato::python
