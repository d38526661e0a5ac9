/*
 * Starts the application on a temporary folder, alone or against a simulator process. Settings
 * come from app.ini, so it has to be written before StartApp. StartWithSim launches the simulator
 * first, because the scan field and the probe both need its UDP port.
 */
#include "app_harness.h"

#include <QFile>
#include <QLineEdit>

namespace korvato::testing {

void AppHarness::WriteConfigFile(const QString& name, const QByteArray& bytes) {
  QFile f(dir_.filePath(name));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray AppHarness::ReadConfigFile(const QString& name) const {
  QFile f(dir_.filePath(name));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void AppHarness::WriteLoopbackIni() {
  WriteConfigFile(QStringLiteral("app.ini"), "[Main]\nCommInterface=0\nIPAddr=127.0.0.1\nBroadcastAddr=127.0.0.1\n");
}

void AppHarness::StartApp() {
  app_ = std::make_unique<AppWindows>(dir_.path());
  // As main() does once the main window is drawn.
  app_->prog.LoadSavedDevice();
}

void AppHarness::StartWithSim(bool usbOnPty, const QStringList& simArgs, const QByteArray& moreIni) {
  const QString pty = usbOnPty ? dir_.filePath(QStringLiteral("sim-tty")) : QString();
  // A failure here returns from this function only, leaving app_ unset.
  ASSERT_TRUE(sim_.Start(simArgs, false, pty));
  QByteArray ini = "[Main]\nIPAddr=127.0.0.1\nBroadcastAddr=127.0.0.1\n";
  ini += usbOnPty ? "CommInterface=2\nSerialPortName=" + pty.toUtf8() + "\n" : "CommInterface=0\n";
  // Follows the [Main] keys, so the text may add to that section or open another.
  ini += moreIni;
  WriteConfigFile(QStringLiteral("app.ini"), ini);
  StartApp();
  // The scan port is no setting: typed in as a user would.
  Find<QLineEdit>(QStringLiteral("EditScanPort"))->setText(QString::number(sim_.udpPort()));
  probe_ = std::make_unique<ModbusProbe>(sim_.udpPort());
}

void AppHarness::CloseApp() {
  // The windows are closed but not destroyed; a test resets app_ before starting again.
  if (app_) app_->form1.close();
}

}  // namespace korvato::testing
