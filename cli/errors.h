#pragma once
// How a subcommand ends when it cannot do its work: the message is the one
// the user reads, the type picks the exit code.
#include <stdexcept>
#include <string>

namespace korvato::cli {

enum ExitCode : int { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

// The operation was tried and did not succeed (no reply, refused, timed out).
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The command line itself is wrong; nothing was sent.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace korvato::cli
