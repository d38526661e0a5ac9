#pragma once
// Each subcommand adds itself to the parser. The one the user named checks
// its arguments once (a UsageError before anything is sent) and leaves a
// task, which main() runs on the instrument inside the event loop's thread.
#include <CLI/CLI.hpp>
#include <QObject>
#include <functional>
#include <memory>

#include "connection.h"
#include "output.h"

namespace korvato::cli {

// The work on one instrument, after the arguments were checked.
using Task = std::function<void(const Connection&, Report&)>;

struct CommandSet {
  ConnectionOptions connection;
  // Checks the arguments and does the local work once (a job generated),
  // reporting it to `out`; the task then runs on each instrument.
  std::function<Task(Report& out)> prepare;
  std::string name;
  // A command such as search or job that may run with no instrument named.
  bool needInstrument = true;
  // The command runs on a whole set of instruments at once.
  bool fleet = false;
};

struct RunsOn {
  bool needInstrument = true;
  bool fleet = false;
};

// Makes `sub` leave `prepare` with its parsed `args` in `set.prepare`.
template <typename Args>
void Runs(CLI::App* sub, CommandSet& set, std::shared_ptr<Args> args, Task (*prepare)(const Args&, Report&),
          RunsOn on = {}) {
  sub->callback([&set, sub, args, prepare, on] {
    set.name = sub->get_name();
    set.needInstrument = on.needInstrument;
    set.fleet = on.fleet;
    set.prepare = [args, prepare](Report& out) { return prepare(*args, out); };
  });
}

void AddRegisterCommands(CLI::App& app, CommandSet& set);  // read, write, coil
void AddLiveCommands(CLI::App& app, CommandSet& set);      // measure, search
void AddCaptureCommand(CLI::App& app, CommandSet& set);    // capture
void AddLuaCommand(CLI::App& app, CommandSet& set);        // lua
void AddTransferCommands(CLI::App& app, CommandSet& set);  // upload, readback, upgrade
void AddJobCommand(CLI::App& app, CommandSet& set);        // job

// True once SIGINT or SIGTERM arrived: long commands stop cleanly.
bool Interrupted();
// Call once the application object exists: an interrupt then also wakes
// the event loop and runs what WhenInterrupted registered.
void WatchInterrupts();
// A host that catches the signals itself (the Python module) says here, for
// the calling thread, when its user asked to stop.
void SetInterruptCheck(std::function<bool()> check);
// Such a check announces no event: a wait looks at it again and again.
bool HasInterruptCheck();
void WhenInterrupted(const QObject* context, std::function<void()> then);

}  // namespace korvato::cli
