#pragma once
// How a subcommand ends when it cannot do its work: the message is the one
// the user reads, the type picks the exit code.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace korvato::cli {

enum ExitCode : int { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kExitRunEndUnseen = 3 };

// The operation was tried and did not succeed (no reply, refused, timed out).
// `details` go into the JSON error document (what did get done).
struct Failure : std::runtime_error {
  explicit Failure(const std::string& message, nlohmann::json details = nlohmann::json::object())
      : std::runtime_error(message), details(std::move(details)) {}
  nlohmann::json details;
};

// A Lua run went out but its end never came back: it may have ended well,
// failed, or still run, and its prints may be lost on the way.
struct RunEndUnseen : Failure {
  using Failure::Failure;
};

// The command line itself is wrong; nothing was sent.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace korvato::cli
