#pragma once
// The fleet form: one command on a whole set of instruments at once, each
// with its own link in this process, for production lines. A failure of one
// never stops the others; the end is a table (or one JSON document) with a
// row for each target.
#include <string>
#include <vector>

#include "commands.h"
#include "connection.h"
#include "output.h"

namespace korvato::cli {

inline constexpr int kMaxLinks = 32;

struct Target {
  Connection connection;
  std::string mac;  // known from a search, else read after the command
};

// True when the options name a set of instruments rather than one.
bool FleetAsked(const ConnectionOptions& o);

// The targets the options name: every --udp, the lines of --targets, and
// with --all-found the instruments that answered a search. UsageError on a
// bad address; Failure when a search found none.
std::vector<Target> FleetTargets(const ConnectionOptions& o, Output& out);

// Runs `task` on every target, `parallel` at once (0: all, up to kMaxLinks),
// and reports each. The exit code: 0 when all succeeded, 1 when any failed,
// 2 when a target refused the command line itself.
int RunFleet(const std::vector<Target>& targets, const Task& task, int parallel, Output& out);

// "HOST[:PORT]" a line, "#" starts a comment; `path` names the file in messages.
std::vector<Connection> ParseTargets(const std::string& text, const std::string& path, const Connection& base);

}  // namespace korvato::cli
