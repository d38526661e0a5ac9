// korvato-cli: the instrument from the command line.
#include <QCoreApplication>
#include <cstdio>

#include "commands.h"
#include "errors.h"
#include "fleet.h"
#include "korvato_version.h"
#include "translations/ui_language.h"

using namespace korvato::cli;

int main(int argc, char** argv) {
  QCoreApplication qapp(argc, argv);
  CLI::App app{"korvato-cli: the instrument from the command line"};
  app.set_version_flag("--version", "korvato-cli " KORVATO_VERSION);
  app.require_subcommand(1);
  app.fallthrough();
  CommandSet set;
  auto& c = set.connection;
  app.add_option("--udp", c.udp,
                 "instrument over UDP: HOST[:PORT] (port 30010 by default); given several times, each of them")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--targets", c.targetsFile, "the instruments to run on: a file of HOST[:PORT] lines, # comments");
  app.add_flag("--all-found", c.allFound,
               "run on every instrument that answers a search first (its port and address from --udp/--broadcast)");
  app.add_option("--parallel", c.parallel, "with several instruments: links at once (default: all, at most 32)");
  app.add_option("--serial", c.serial, "instrument over its USB serial port (device or pty path)");
  app.add_option("--broadcast", c.broadcast,
                 "address of the search broadcast (default: the --udp address when it is a loopback one, else "
                 "255.255.255.255)");
  app.add_option("--timeout", c.timeoutMs, "time-out of one request in ms (each request of a job too)")
      ->capture_default_str();
  app.add_flag("--json", c.json, "one JSON document a result on stdout");
  // The job lines come from the windows' catalogue; the rest stays English.
  // Chinese by default, so that a script's output does not change with the
  // machine's locale.
  std::string lang = korvato::kLanguageChinese;
  app.add_option("--lang", lang, "language of the job lines: zh_CN, en or auto (the system's)")
      ->check(CLI::IsMember({korvato::kLanguageChinese, korvato::kLanguageEnglish, korvato::kLanguageAuto}))
      ->capture_default_str();
  app.add_flag("-v,--trace", c.trace, "every frame sent and received on stderr, with time and direction, in hex");

  addRegisterCommands(app, set);
  addLiveCommands(app, set);
  addCaptureCommand(app, set);
  addLuaCommand(app, set);
  addTransferCommands(app, set);
  addJobCommand(app, set);

  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);  // --help, --version
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "korvato-cli: %s\n", e.what());
    std::fprintf(stderr, "Run with --help for the subcommands and their options.\n");
    return kExitUsage;
  }

  const korvato::Translation translation(korvato::ResolveLanguage(QString::fromStdString(lang)),
                                         korvato::Translation::QtTexts::English);
  Output out(c.json);
  watchInterrupts();
  try {
    if (fleetAsked(c) && !set.fleet)
      throw UsageError(
          set.name + " runs on one instrument" +
          (set.name == "upgrade" ? "; for many, upgrade --batch takes one after the other on the USB port" : ""));
    if (c.parallel < 0) throw UsageError("--parallel: 1 or more links (0: all)");
    const Task task = set.prepare(out);
    if (fleetAsked(c)) return runFleet(fleetTargets(c, out), task, c.parallel, out);
    const Connection connection = resolveConnection(c, set.needInstrument);
    task(connection, out);
  } catch (const UsageError& e) {
    out.error(e.what());
    return kExitUsage;
  } catch (const Failure& e) {
    out.error(e.what(), e.details);
    return kExitFailed;
  }
  out.endProgress();
  return kExitOk;
}
