// korvato-cli: the instrument from the command line.
#include <QCoreApplication>
#include <cstdio>

#include "base/help_wrap.h"
#include "commands.h"
#include "errors.h"
#include "fleet.h"
#include "korvato_version.h"
#include "translations/ui_language.h"

using namespace korvato::cli;

namespace {

// The first word that is no option nor an option's value: the subcommand
// asked for, named in the message when there is none of that name.
std::string UnknownSubcommand(CLI::App& app, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") return {};
    if (a.rfind("-", 0) == 0) {
      const CLI::Option* o = a.find('=') == a.npos ? app.get_option_no_throw(a) : nullptr;
      if (o && o->get_items_expected_min() > 0) ++i;  // its value
      continue;
    }
    for (const CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; }))
      if (sub->check_name(a)) return {};
    return a;
  }
  return {};
}

std::string SubcommandNames(CLI::App& app) {
  std::string names;
  for (const CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; }))
    names += (names.empty() ? "" : ", ") + sub->get_name();
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication qapp(argc, argv);
  CLI::App app{"korvato-cli: the instrument from the command line", "korvato-cli"};
  app.set_version_flag("-V,--version", "korvato-cli " KORVATO_VERSION);
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 done; 1 the operation failed (no reply, refused, timed out, a file not written, a Lua run "
      "that ended in an error); 2 the command line is wrong (nothing was sent); 3 lua: the run went out but its "
      "end was not seen (prints may be lost: is the print port reachable?).");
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
  app.add_flag("--json", c.json,
               "JSON on stdout: one document a result; streaming commands (measure --watch or --count) print JSON "
               "Lines, one document a line for each reading, then one for the summary");
  // The job lines come from the windows' catalogue; the rest stays English.
  // They follow the locale, as the windows do.
  std::string lang = korvato::kLanguageAuto;
  app.add_option("--lang", lang, "language of the job lines: zh_CN, en or auto (the system's)")
      ->check(CLI::IsMember({korvato::kLanguageChinese, korvato::kLanguageEnglish, korvato::kLanguageAuto}))
      ->capture_default_str();
  app.add_flag("-v,--verbose,--trace", c.trace,
               "verbose: every frame sent and received on stderr, with time and direction, in hex");
  bool quiet = false;
  app.add_flag("-q,--quiet", quiet, "no job log, remarks or progress bar on stderr: results and errors only");

  AddRegisterCommands(app, set);
  AddLiveCommands(app, set);
  AddCaptureCommand(app, set);
  AddLuaCommand(app, set);
  AddTransferCommands(app, set);
  AddJobCommand(app, set);

  try {
    if (const std::string sub = UnknownSubcommand(app, argc, argv); !sub.empty())
      throw CLI::ParseError("unknown subcommand " + sub + " (the subcommands: " + SubcommandNames(app) + ")",
                            CLI::ExitCodes::ExtrasError);
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(korvato::WrapHelp(app.help()).c_str(), stdout);
    return kExitOk;
  } catch (const CLI::CallForAllHelp&) {
    std::fputs(korvato::WrapHelp(app.help("", CLI::AppFormatMode::All)).c_str(), stdout);
    return kExitOk;
  } catch (const CLI::Success& e) {
    return app.exit(e);  // --version
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "korvato-cli: %s\n", e.what());
    std::fprintf(stderr, "Run with --help for the subcommands and their options.\n");
    return kExitUsage;
  }

  const korvato::Translation translation(korvato::ResolveLanguage(QString::fromStdString(lang)),
                                         korvato::Translation::QtTexts::English);
  Output out(c.json, quiet);
  WatchInterrupts();
  try {
    if (FleetAsked(c) && !set.fleet)
      throw UsageError(
          set.name + " runs on one instrument" +
          (set.name == "upgrade" ? "; for many, upgrade --batch takes one after the other on the USB port" : ""));
    if (c.parallel < 0) throw UsageError("--parallel: 1 or more links (0: all)");
    const Task task = set.prepare(out);
    if (FleetAsked(c)) return RunFleet(FleetTargets(c, out), task, c.parallel, out);
    const Connection connection = ResolveConnection(c, set.needInstrument);
    task(connection, out);
  } catch (const UsageError& e) {
    out.Error(e.what());
    return kExitUsage;
  } catch (const RunEndUnseen& e) {
    out.Error(e.what(), e.details);
    return kExitRunEndUnseen;
  } catch (const Failure& e) {
    out.Error(e.what(), e.details);
    return kExitFailed;
  }
  out.EndProgress();
  return kExitOk;
}
