/*
 * Runs the simulator as a child process and follows it through its output and signals. Start()
 * reads standard output for the ready line and the UDP port the child reports, then switches to
 * standard error, from which RequestLog() gathers the requests. Without KORVATO_SIM no child is
 * ever started and Start() returns false.
 */
#include "sim_process.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <csignal>

namespace korvato::testing {

bool SimAvailable() {
#ifdef KORVATO_SIM
  return true;
#else
  return false;
#endif
}

SimProcess::~SimProcess() { Stop(); }

bool SimProcess::Start(const QString& ptyPath, const QStringList& extra) {
#ifdef KORVATO_SIM
  QStringList args = {QStringLiteral("--udp"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--verbose")};
  if (!ptyPath.isEmpty()) args << QStringLiteral("--pty") << ptyPath;
  args << extra;
  proc_.start(QStringLiteral(KORVATO_SIM), args);
  if (!proc_.waitForStarted(5000)) return false;
  QString out;
  QElapsedTimer t;
  t.start();
  static const QRegularExpression udp(QStringLiteral("korvato-sim: udp [0-9.]+:(\\d+)"));
  while (!out.contains(QStringLiteral("korvato-sim: ready")) && t.elapsed() < 5000) {
    proc_.waitForReadyRead(100);
    out += QString::fromUtf8(proc_.readAllStandardOutput());
  }
  const auto m = udp.match(out);
  if (!m.hasMatch()) return false;
  port_ = quint16(m.captured(1).toUInt());
  // waitForReadyRead() watches only the current read channel, and RequestLog() waits for standard
  // error.
  proc_.setReadChannel(QProcess::StandardError);
  return port_ != 0;
#else
  (void)ptyPath;
  (void)extra;
  return false;
#endif
}

void SimProcess::Stop() {
  // Needed before the kill: processId() is 0 when nothing runs, and kill(0) would signal the
  // tests' own process group.
  if (proc_.state() == QProcess::NotRunning) return;
  ::kill(pid_t(proc_.processId()), SIGTERM);
  if (!proc_.waitForFinished(3000)) {
    ::kill(pid_t(proc_.processId()), SIGKILL);
    proc_.waitForFinished(3000);
  }
}

void SimProcess::SetSilent(bool on) {
  if (proc_.state() == QProcess::Running) ::kill(pid_t(proc_.processId()), on ? SIGUSR1 : SIGUSR2);
}

QStringList SimProcess::RequestLog() {
  // Lines already written may still sit in the pipe.
  proc_.waitForReadyRead(20);
  // The whole text is kept and split anew on each call, because a read may end in the middle of a
  // line.
  log_ += QString::fromUtf8(proc_.readAllStandardError());
  QStringList lines;
  for (const QString& l : log_.split(QLatin1Char('\n')))
    if (l.startsWith(QStringLiteral("korvato-sim: #"))) lines << l;
  return lines;
}

}  // namespace korvato::testing
