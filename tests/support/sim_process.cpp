#include "sim_process.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <csignal>

namespace korvato::test {
namespace {

QString Binary() {
  const QString env = qEnvironmentVariable("KORVATO_SIM");
  if (!env.isEmpty()) return env;
#ifdef KORVATO_SIM_PATH
  return QStringLiteral(KORVATO_SIM_PATH);
#else
  return {};
#endif
}

QString Capture(const QString& text, const char* pattern) {
  const auto m = QRegularExpression(QString::fromLatin1(pattern)).match(text);
  return m.hasMatch() ? m.captured(1) : QString();
}

}  // namespace

SimProcess::SimProcess(const QStringList& extraArgs, bool withPty) { Start(extraArgs, withPty); }

SimProcess::~SimProcess() { Stop(); }

bool SimProcess::Available() { return !Binary().isEmpty(); }

bool SimProcess::Start(const QStringList& extraArgs, bool withPty, const QString& ptyPath) {
  ok_ = false;
  const QString binary = Binary();
  if (binary.isEmpty()) return false;
  // Lua prints go nowhere unless a test names its own listening port.
  QStringList args{QStringLiteral("--udp"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--verbose"),
                   QStringLiteral("--print-port"), QStringLiteral("0")};
  const QString pty = !ptyPath.isEmpty() ? ptyPath : withPty ? dir_.filePath(QStringLiteral("tty")) : QString();
  if (!pty.isEmpty()) args << QStringLiteral("--pty") << pty;
  args << extraArgs;
  proc_.setProcessChannelMode(QProcess::SeparateChannels);
  proc_.start(binary, args);
  if (!proc_.waitForStarted(5000)) return false;
  const QDeadlineTimer deadline(10000);
  while (!deadline.hasExpired() && !output_.contains(QStringLiteral("korvato-sim: ready"))) {
    proc_.waitForReadyRead(100);
    output_ += QString::fromUtf8(proc_.readAllStandardOutput());
  }
  udpPort_ = quint16(Capture(output_, "korvato-sim: udp [^:\\s]+:(\\d+)").toUInt());
  ptyPath_ = Capture(output_, "korvato-sim: pty (\\S+) ->");
  fsRoot_ = Capture(output_, "korvato-sim: fs (\\S+)");
  proc_.setReadChannel(QProcess::StandardError);
  ok_ =
      output_.contains(QStringLiteral("korvato-sim: ready")) && udpPort_ != 0 && (pty.isEmpty() || !ptyPath_.isEmpty());
  return ok_;
}

void SimProcess::Stop() {
  if (proc_.state() == QProcess::NotRunning) return;
  ::kill(pid_t(proc_.processId()), SIGTERM);  // our own child only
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
  log_ += QString::fromUtf8(proc_.readAllStandardError());
  QStringList lines;
  for (const QString& l : log_.split(QLatin1Char('\n')))
    if (l.startsWith(QStringLiteral("korvato-sim: #"))) lines << l;
  return lines;
}

}  // namespace korvato::test
