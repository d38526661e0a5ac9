#pragma once
// A subcommand of korvato-cli run in this process, on this thread: its own
// argument checks, its own work on the instrument, its JSON result. The
// module's calls that are whole commands (measure, search, lua, upload,
// readback, upgrade, job) go through here, so there is one implementation.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/connection.h"
#include "kept_report.h"

namespace korvato::python {

// `args` as typed after the connection options ("lua", "print(1)", …).
// Throws ModuleError: Usage before anything was sent, else the kind the
// failure's completion names (`transfer`: a failed job is a TransferError).
Kept RunCliCommand(const cli::Connection& c, const std::vector<std::string>& args, bool transfer = false);

}  // namespace korvato::python
