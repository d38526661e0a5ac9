#pragma once
// Starts korvato-sim as a child process on a free loopback port (and a pty
// when asked), reads the endpoints it prints, and ends it by its PID.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace korvato::test {

class SimProcess {
 public:
  // `binary` empty: the KORVATO_SIM environment variable names it.
  explicit SimProcess(QStringList extraArgs = {}, bool withPty = false, QString binary = {});
  ~SimProcess();

  bool ok() const { return ok_; }
  quint16 udpPort() const { return udpPort_; }
  QString ptyPath() const { return ptyPath_; }
  QString fsRoot() const { return fsRoot_; }
  QString output() const { return output_; }
  void Stop();

 private:
  std::unique_ptr<QProcess> proc_;
  QTemporaryDir dir_;
  bool ok_ = false;
  quint16 udpPort_ = 0;
  QString ptyPath_, fsRoot_, output_;
};

}  // namespace korvato::test
