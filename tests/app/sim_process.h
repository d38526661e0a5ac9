#pragma once
// korvato-sim as a child process on a free loopback port (and a pty when
// asked), stopped by its PID when the test ends.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace korvato::testing {

// True when the tests were built with the simulator.
bool SimAvailable();

class SimProcess {
 public:
  SimProcess() = default;
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  // Starts with --udp 127.0.0.1:0 --verbose and the extra arguments; waits
  // for "ready". `ptyPath` non-empty adds --pty.
  bool Start(const QString& ptyPath = {}, const QStringList& extra = {});
  void Stop();
  quint16 udpPort() const { return port_; }
  qint64 pid() const { return proc_.processId(); }
  // SIGUSR1 / SIGUSR2: drop every reply, or answer again.
  void SetSilent(bool on);
  // The request log so far (one line per request).
  QStringList RequestLog();

 private:
  QProcess proc_;
  quint16 port_ = 0;
  QString log_;
};

}  // namespace korvato::testing
