// korvato-app: the desktop companion of the instrument.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

#include "app_windows.h"
#include "close_on_signal.h"
#include "first_paint.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("korvato-app"));
  // No display name: Qt would append it to every window title.

  QCommandLineParser cli;
  cli.addHelpOption();
  const QCommandLineOption configDir(QStringLiteral("config-dir"),
                                     QStringLiteral("Folder of app.ini and the Lua editor files "
                                                    "(default: the folder of the program)."),
                                     QStringLiteral("DIR"));
  const QCommandLineOption quitAfterPaint(QStringLiteral("quit-after-first-paint"),
                                          QStringLiteral("Exit as soon as the main window has been drawn "
                                                         "(start-up measurements)."));
  cli.addOption(configDir);
  cli.addOption(quitAfterPaint);
  cli.process(app);

  const QString dir = cli.isSet(configDir) ? cli.value(configDir) : QApplication::applicationDirPath();
  QDir().mkpath(dir);

  korvato::AppWindows windows(dir);
  QObject::connect(&windows.form1, &korvato::TForm1::closed, &app, &QApplication::quit, Qt::QueuedConnection);
  korvato::CloseOnTerminationSignals(&windows.form1);
  if (cli.isSet(quitAfterPaint)) korvato::QuitAfterFirstPaint(&windows.form1);
  windows.form1.show();
  return app.exec();
}
