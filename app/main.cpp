// korvato-app: the desktop companion of the instrument.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <cstdio>
#include <string_view>

#include "app_folders.h"
#include "app_windows.h"
#include "base/help_wrap.h"
#include "base/app_settings.h"
#include "close_on_signal.h"
#include "comm/wire_trace.h"
#include "first_paint.h"
#include "korvato_version.h"
#include "single_instance.h"
#include "translations/ui_language.h"

namespace {

constexpr char kAppId[] = "com.korvato.KorvatoApp";

bool gQuiet = false;  // -q: errors only on stderr

void Say(const QString& text) { std::fprintf(stderr, "korvato-app: %s\n", qPrintable(text)); }
void Remark(const QString& text) {
  if (!gQuiet) Say(text);
}

// A start from the desktop menu has no terminal to read stderr.
void Fail(const QString& text) {
  Say(text);
  if (QGuiApplication::platformName() != QLatin1String("offscreen"))
    QMessageBox::critical(nullptr, QStringLiteral("KORVATO"), text);
}

// The theme's icon once installed; the installed file when no theme has it.
QIcon AppIcon(const QString& executableDir) {
  const QString file = QDir::cleanPath(executableDir + QStringLiteral("/../share/icons/hicolor/256x256/apps/") +
                                       QLatin1String(kAppId) + QStringLiteral(".png"));
  return QIcon::fromTheme(QLatin1String(kAppId), QIcon(file));
}

void BringToFront(QWidget& w) {
  if (w.isMinimized()) w.showNormal();
  w.show();
  w.raise();
  w.activateWindow();
}

// What the command line takes.
struct Options {
  QCommandLineParser parser;
  QCommandLineOption configDir{
      QStringLiteral("config-dir"),
      QStringLiteral("Application folder: app.ini, the Lua editor files, device.csv and the Programmer tree. "
                     "Default: the program's folder when it holds an app.ini you may write, else "
                     "~/.local/share/korvato."),
      QStringLiteral("DIR")};
  QCommandLineOption lang{QStringLiteral("lang"),
                          QStringLiteral("Language of the windows for this run: en or zh_CN (auto: the system's). "
                                         "Default: [Main] Language in app.ini."),
                          QStringLiteral("LANG")};
  QCommandLineOption quitAfterPaint{QStringLiteral("quit-after-first-paint"),
                                    QStringLiteral("Exit as soon as the main window has been drawn "
                                                   "(start-up measurements).")};
  QCommandLineOption version{{QStringLiteral("V"), QStringLiteral("version")},
                             QStringLiteral("Displays version information.")};
  QCommandLineOption verbose{{QStringLiteral("v"), QStringLiteral("verbose")},
                             QStringLiteral("Every frame sent to and read from the instrument on stderr, with time "
                                            "and direction, in hex.")};
  QCommandLineOption quiet{{QStringLiteral("q"), QStringLiteral("quiet")},
                           QStringLiteral("Errors only on stderr, no remarks.")};
  Options() {
    parser.setApplicationDescription(
        QStringLiteral("The desktop companion of the KORVATO instrument: oscilloscope and logic analyser, live "
                       "readings, outputs, GPIO, Lua console and offline programmer."));
    parser.addHelpOption();
    parser.addOption(version);
    parser.addOption(verbose);
    parser.addOption(quiet);
    parser.addOption(configDir);
    parser.addOption(lang);
    parser.addOption(quitAfterPaint);
  }
};

void SetNames() {
  QCoreApplication::setApplicationName(QStringLiteral("korvato-app"));
  QCoreApplication::setApplicationVersion(QStringLiteral(KORVATO_VERSION));
}

// --help and --version print and end without a window system (a terminal
// over ssh, the man page's generator).
bool OnlyPrints(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a(argv[i]);
    if (a == "-h" || a == "-?" || a == "--help" || a == "--help-all" || a == "-V" || a == "--version") return true;
  }
  return false;
}

}  // namespace

// The options Qt itself takes out of the command line (QGuiApplication's).
bool QtOwnOption(const QString& name) {
  static const QStringList kQt{"platform", "platformpluginpath", "platformtheme", "plugin", "display", "geometry",
                               "qwindowgeometry", "qwindowicon", "qwindowtitle", "reverse", "session", "style",
                               "stylesheet", "widgetcount", "name", "title", "visual", "ncols", "cmap", "nograb",
                               "dograb", "sync", "qmljsdebugger"};
  return kQt.contains(name);
}

int main(int argc, char** argv) {
  korvato::HoldTerminationSignals();
  if (OnlyPrints(argc, argv)) {
    QCoreApplication core(argc, argv);
    SetNames();
    Options options;
    options.parser.parse(core.arguments());
    if (options.parser.isSet(options.version) && !options.parser.isSet(QStringLiteral("help")))
      std::printf("korvato-app %s\n", KORVATO_VERSION);
    else
      std::fputs(korvato::WrapHelp(options.parser.helpText().toStdString()).c_str(), stdout);
    return 0;
  }
  // The command line is checked before the window system is reached: a
  // wrong option says so and ends with 2 even where there is no display.
  Options options;
  {
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    bool ok = options.parser.parse(args);
    if (!ok) {
      ok = !options.parser.unknownOptionNames().isEmpty();
      for (const QString& name : options.parser.unknownOptionNames()) ok = ok && QtOwnOption(name);
    }
    if (!ok) {
      Say(options.parser.errorText() + QStringLiteral(" (korvato-app --help lists the options)"));
      return 2;
    }
    if (options.parser.isSet(options.lang) && !korvato::IsLanguageSetting(options.parser.value(options.lang))) {
      Say(QStringLiteral("unknown language \"%1\": use en, zh_CN or auto").arg(options.parser.value(options.lang)));
      return 2;
    }
  }
  QApplication app(argc, argv);
  SetNames();
  // No display name: Qt would append it to every window title.
  QGuiApplication::setDesktopFileName(QLatin1String(kAppId));
  options.parser.process(app);
  const QCommandLineParser& cli = options.parser;
  gQuiet = cli.isSet(options.quiet);
  const QString exeDir = QApplication::applicationDirPath();
  const korvato::AppFolder folder =
      korvato::ChooseAppFolder(cli.value(options.configDir), exeDir, korvato::PerUserAppFolder());
  if (!QDir().mkpath(folder.path)) {
    Fail(QStringLiteral("cannot create the application folder %1").arg(QDir::toNativeSeparators(folder.path)));
    return 1;
  }

  korvato::SingleInstance instance(folder.path);
  switch (instance.claim()) {
    case korvato::SingleInstance::Claim::First:
      break;
    case korvato::SingleInstance::Claim::OtherNotified:
      Remark(QStringLiteral("already running with the application folder %1; that window was brought to the front")
              .arg(QDir::toNativeSeparators(folder.path)));
      return 0;
    case korvato::SingleInstance::Claim::OtherBusy:
      Fail(QStringLiteral("the application folder %1 is in use by another korvato-app (process %2)")
               .arg(QDir::toNativeSeparators(folder.path))
               .arg(instance.ownerPid()));
      return 1;
  }

  // A folder of one's own that has no device database yet gets the starter
  // one as the per-user folder does; seeding never replaces a changed file.
  if (folder.kind == korvato::AppFolderKind::PerUser ||
      !QFileInfo::exists(QDir(folder.path).filePath(QStringLiteral("device.csv")))) {
    const auto seeded = korvato::SeedAppFolder(korvato::FindInstalledData(exeDir, folder.path), folder.path);
    for (const QString& f : seeded.failed) Say(QStringLiteral("not seeded: ") + f);
  }

  // The windows take their texts when they are built: the language is
  // chosen before, and a new choice in the menu waits for the next start.
  const QString language =
      cli.isSet(options.lang)
          ? cli.value(options.lang)
          : korvato::LoadAppSettings(QDir(folder.path).filePath(QStringLiteral("app.ini"))).language;
  const korvato::Translation translation(korvato::ResolveLanguage(language));
  if (!translation.ok())
    Say(QStringLiteral("the English catalogue is missing from this build; the windows stay Chinese"));

  QApplication::setWindowIcon(AppIcon(exeDir));
  korvato::AppWindows windows(folder.path);
  if (cli.isSet(options.verbose)) {
    static QElapsedTimer since;
    since.start();
    windows.tcp.SetWireTrace([](const korvato::TFormTcp::WireEvent& e) {
      const std::string line = korvato::WireTraceLine(double(since.nsecsElapsed()) / 1e9, e);
      std::fprintf(stderr, "%s\n", line.c_str());
    });
  }
  // Which folder is in use, since the portable and the per-user one look alike.
  windows.form1.setWindowTitle(windows.form1.windowTitle() + QStringLiteral(" — ") +
                               QDir::toNativeSeparators(folder.path));
  QObject::connect(&instance, &korvato::SingleInstance::activationRequested, &windows.form1,
                   [&w = windows.form1] { BringToFront(w); });
  QObject::connect(&windows.form1, &korvato::TForm1::closed, &app, &QApplication::quit, Qt::QueuedConnection);
  korvato::CloseOnTerminationSignals(&windows.form1);
  // The saved device's file runs once the window is up, so no device file
  // can keep the user from it.
  if (cli.isSet(options.quitAfterPaint))
    korvato::QuitAfterFirstPaint(&windows.form1);
  else
    korvato::AfterFirstPaint(&windows.form1, [&windows] { windows.prog.LoadSavedDevice(); });
  windows.form1.show();
  return app.exec();
}
