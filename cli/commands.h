#pragma once
// Each subcommand adds itself to the parser; the one the user named leaves
// its work in `run`, which main() calls inside the event loop's thread.
#include <CLI/CLI.hpp>
#include <functional>
#include <memory>

#include "connection.h"
#include "output.h"

namespace korvato::cli {

using Runner = std::function<void(Output&)>;

struct CommandSet {
  ConnectionOptions connection;
  Runner run;
};

// Makes `sub` leave `fn` with its parsed `args` in `set.run`.
template <typename Args>
void runs(CLI::App* sub, CommandSet& set, std::shared_ptr<Args> args,
          void (*fn)(const CommandSet&, const Args&, Output&)) {
  sub->callback([&set, args, fn] { set.run = [&set, args, fn](Output& out) { fn(set, *args, out); }; });
}

void addRegisterCommands(CLI::App& app, CommandSet& set);  // read, write, coil
void addLiveCommands(CLI::App& app, CommandSet& set);      // measure, search
void addCaptureCommand(CLI::App& app, CommandSet& set);    // capture
void addLuaCommand(CLI::App& app, CommandSet& set);        // lua
void addTransferCommands(CLI::App& app, CommandSet& set);  // upload, readback, upgrade
void addJobCommand(CLI::App& app, CommandSet& set);        // job

// True once SIGINT or SIGTERM arrived: long commands stop cleanly.
bool interrupted();
void watchInterrupts();

}  // namespace korvato::cli
