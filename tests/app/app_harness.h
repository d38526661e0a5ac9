#pragma once
// The application's windows on a temporary config folder, and the simulated
// instrument they talk to.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/app_windows.h"
#include "modbus_probe.h"
#include "sim_process.h"  // tests/support

namespace korvato::testing {

using korvato::test::SimProcess;

class AppHarness : public ::testing::Test {
 protected:
  void WriteConfigFile(const QString& name, const QByteArray& bytes);
  QByteArray ReadConfigFile(const QString& name) const;
  QString ConfigPath(const QString& name) const { return dir_.filePath(name); }
  void StartApp();
  // Ethernet towards loopback: a test that runs the event loop must not let
  // the watchdog open a real serial port.
  void WriteLoopbackIni();
  // The simulator on UDP (and a pty when `pty` is set) and the app pointed at
  // it: Ethernet and 127.0.0.1, or USB on the pty. `simArgs` go to the
  // simulator, `moreIni` to the end of app.ini.
  void StartWithSim(bool usbOnPty = false, const QStringList& simArgs = {}, const QByteArray& moreIni = {});
  void CloseApp();

  template <typename W>
  W* Find(const QString& name) {
    W* w = app_->form1.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }

  QTemporaryDir dir_;
  std::unique_ptr<AppWindows> app_;
  SimProcess sim_;
  std::unique_ptr<ModbusProbe> probe_;
};

// Waits (running the event loop) until `cond` holds; the bound only ends a
// wait that failed, so it is generous for a loaded machine.
template <typename F>
bool WaitUntil(F cond, int timeoutMs = 20000) {
  return QTest::qWaitFor(cond, timeoutMs);
}

}  // namespace korvato::testing
