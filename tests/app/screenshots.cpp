// korvato_screenshots: the application's windows in one language, each page
// of the main window and the other windows photographed from the screen, for
// a reviewer to look at (scripts/screenshots runs it under Xvfb against the
// simulated instrument).
//   korvato_screenshots --lang en|zh_CN --config-dir DIR --out DIR
#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QThread>
#include <cstdio>

#include "app/app_folders.h"
#include "app/app_windows.h"
#include "translations/ui_language.h"

namespace {

void Wait(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
}

bool Shoot(QWidget* w, const QString& path) {
  w->raise();
  w->activateWindow();
  Wait(400);
  const QPixmap shot = w->screen()->grabWindow(w->winId());
  const bool ok = !shot.isNull() && shot.save(path);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCommandLineParser cli;
  const QCommandLineOption lang(QStringLiteral("lang"), QStringLiteral("en or zh_CN"), QStringLiteral("LANG"));
  const QCommandLineOption config(QStringLiteral("config-dir"), QStringLiteral("application folder"),
                                  QStringLiteral("DIR"));
  const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("where the pictures go"), QStringLiteral("DIR"));
  cli.addOptions({lang, config, out});
  cli.process(app);
  const auto language = korvato::ParseLanguage(cli.value(lang));
  if (!language || !cli.isSet(config) || !cli.isSet(out)) {
    std::fprintf(stderr, "usage: korvato_screenshots --lang en|zh_CN --config-dir DIR --out DIR\n");
    return 2;
  }
  const korvato::Translation translation(*language);
  const QDir dir(cli.value(out));
  const QString prefix = cli.value(lang) + QLatin1Char('-');
  bool ok = translation.ok();

  // The device database of the build, as korvato-app seeds a fresh folder
  // with it, so that the programmer window shows a device.
  if (!QFileInfo::exists(QDir(cli.value(config)).filePath(QStringLiteral("device.csv"))))
    for (const QString& f : korvato::SeedAppFolder(QStringLiteral(KORVATO_BUILD_SHARE), cli.value(config)).failed)
      std::fprintf(stderr, "not seeded: %s\n", qPrintable(f));
  korvato::AppWindows windows(cli.value(config));
  windows.form1.show();
  Wait(1500);  // the watchdog finds the instrument, the readings arrive
  windows.prog.LoadSavedDevice();  // as korvato-app does once the window is drawn
  auto* pages = windows.form1.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
  // A capture from the instrument, so the oscilloscope shows its traces.
  if (auto* start = windows.form1.findChild<QAbstractButton*>(QStringLiteral("ButtonStartDSO"))) start->click();
  Wait(1500);
  for (int i = 0; pages && i < pages->count(); ++i) {
    pages->setCurrentIndex(i);
    Wait(300);
    ok &= Shoot(&windows.form1, dir.filePath(prefix + QStringLiteral("%1-%2.png")
                                                          .arg(i + 1)
                                                          .arg(pages->widget(i)->objectName().isEmpty()
                                                                   ? QStringLiteral("page")
                                                                   : pages->widget(i)->objectName())));
  }
  for (QWidget* w : {static_cast<QWidget*>(&windows.prog), static_cast<QWidget*>(&windows.calib)}) {
    w->show();
    ok &= Shoot(w, dir.filePath(prefix + w->objectName() + QStringLiteral(".png")));
    w->hide();
  }
  windows.form1.close();
  return ok ? 0 : 1;
}
