#pragma once
// Each subcommand adds itself to the parser. The one the user named checks
// its arguments once (a UsageError before anything is sent) and leaves a
// task, which main() runs on the instrument inside the event loop's thread.
#include <CLI/CLI.hpp>
#include <functional>
#include <memory>

#include "connection.h"
#include "output.h"

namespace korvato::cli {

// The work on one instrument, after the arguments were checked.
using Task = std::function<void(const Connection&, Report&)>;

struct CommandSet {
  ConnectionOptions connection;
  std::function<Task()> prepare;
  // A command such as search or job that may run with no instrument named.
  bool needInstrument = true;
};

// Makes `sub` leave `prepare` with its parsed `args` in `set.prepare`.
template <typename Args>
void runs(CLI::App* sub, CommandSet& set, std::shared_ptr<Args> args, Task (*prepare)(const Args&),
          bool needInstrument = true) {
  sub->callback([&set, args, prepare, needInstrument] {
    set.needInstrument = needInstrument;
    set.prepare = [args, prepare] { return prepare(*args); };
  });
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
