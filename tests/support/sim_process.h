#pragma once
// Starts korvato-sim as a child process on a free loopback port (and a pty
// when asked), reads the endpoints it prints, and ends it by its PID.
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace korvato::test {

class SimProcess {
 public:
  SimProcess() = default;
  // Starts at once; ok() tells whether it came up.
  explicit SimProcess(const QStringList& extraArgs, bool withPty = false);
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  // True when the tests were built with the simulator (or KORVATO_SIM names it).
  static bool Available();

  // Starts with --udp 127.0.0.1:0 --verbose and the extra arguments and waits
  // for "ready". `ptyPath` non-empty adds --pty there; `withPty` alone picks
  // a path in a temporary folder.
  bool Start(const QStringList& extraArgs = {}, bool withPty = false, const QString& ptyPath = {});
  void Stop();

  bool ok() const { return ok_; }
  quint16 udpPort() const { return udpPort_; }
  QString ptyPath() const { return ptyPath_; }
  QString fsRoot() const { return fsRoot_; }
  // The drive of instrument `n` (from 1) of a run with --instruments.
  QString fsRoot(int n) const { return n <= 1 ? fsRoot_ : fsRoots_.value(n); }
  QString output() const { return output_; }
  qint64 pid() const { return proc_.processId(); }

  // SIGUSR1 / SIGUSR2: drop every reply, or answer again.
  void SetSilent(bool on);
  // A command on the control socket ("@3 silent on"); its answer.
  QString Control(const QString& command);
  // The request log so far (one line a request, "korvato-sim: #…").
  QStringList RequestLog();

 private:
  QProcess proc_;
  QTemporaryDir dir_;
  bool ok_ = false;
  quint16 udpPort_ = 0;
  QString ptyPath_, fsRoot_, output_, log_, controlPath_;
  QMap<int, QString> fsRoots_;
};

}  // namespace korvato::test
