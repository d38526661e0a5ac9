// korvato-app: the desktop companion of the instrument.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>
#include <QMessageBox>
#include <cstdio>
#include <string_view>

#include "app_folders.h"
#include "app_windows.h"
#include "base/app_settings.h"
#include "close_on_signal.h"
#include "first_paint.h"
#include "korvato_version.h"
#include "single_instance.h"
#include "translations/ui_language.h"

namespace {

constexpr char kAppId[] = "com.korvato.KorvatoApp";

void Say(const QString& text) { std::fprintf(stderr, "korvato-app: %s\n", qPrintable(text)); }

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
  Options() {
    parser.setApplicationDescription(
        QStringLiteral("The desktop companion of the KORVATO instrument: oscilloscope and logic analyser, live "
                       "readings, outputs, GPIO, Lua console and offline programmer."));
    parser.addHelpOption();
    parser.addVersionOption();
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
    if (a == "-h" || a == "-?" || a == "--help" || a == "--help-all" || a == "-v" || a == "--version") return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (OnlyPrints(argc, argv)) {
    QCoreApplication core(argc, argv);
    SetNames();
    Options().parser.process(core);  // prints and exits
    return 0;
  }
  QApplication app(argc, argv);
  SetNames();
  // No display name: Qt would append it to every window title.
  QGuiApplication::setDesktopFileName(QLatin1String(kAppId));
  Options options;
  options.parser.process(app);
  const QCommandLineParser& cli = options.parser;

  if (cli.isSet(options.lang) && !korvato::IsLanguageSetting(cli.value(options.lang))) {
    Say(QStringLiteral("unknown language \"%1\": use en, zh_CN or auto").arg(cli.value(options.lang)));
    return 2;
  }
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
      Say(QStringLiteral("already running with the application folder %1; that window was brought to the front")
              .arg(QDir::toNativeSeparators(folder.path)));
      return 0;
    case korvato::SingleInstance::Claim::OtherBusy:
      Fail(QStringLiteral("the application folder %1 is in use by another korvato-app (process %2)")
               .arg(QDir::toNativeSeparators(folder.path))
               .arg(instance.ownerPid()));
      return 1;
  }

  if (folder.kind == korvato::AppFolderKind::PerUser) {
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
