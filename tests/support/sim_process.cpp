/*
 * Runs the simulator as a child process and learns its ports and paths by parsing what it prints
 * on standard output up to its ready line. Start() then turns the read channel to standard error,
 * from which RequestLog() gathers the request lines. Control() is a separate path: a Unix datagram
 * exchange over sockets in the same temporary folder. Stop() ends the child and also runs from the
 * destructor.
 */
#include "sim_process.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QDeadlineTimer>
#include <QRegularExpression>

#include <csignal>
#include <cstring>

namespace korvato::test {
namespace {

// The environment variable wins over the path built in. An empty result means there is no
// simulator: Available() is then false and Start() gives up.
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
  // An explicit path wins over `withPty`; with neither, no --pty is passed and none is demanded
  // below.
  const QString pty = !ptyPath.isEmpty() ? ptyPath : withPty ? dir_.filePath(QStringLiteral("tty")) : QString();
  if (!pty.isEmpty()) args << QStringLiteral("--pty") << pty;
  controlPath_ = dir_.filePath(QStringLiteral("ctl"));
  args << QStringLiteral("--control") << controlPath_;
  args << extraArgs;
  proc_.setProcessChannelMode(QProcess::SeparateChannels);
  proc_.start(binary, args);
  if (!proc_.waitForStarted(30000)) return false;
  const QDeadlineTimer deadline(30000);
  // Output is accumulated because the ready line may arrive in pieces; the short waits let the
  // deadline be checked in between.
  while (!deadline.hasExpired() && !output_.contains(QStringLiteral("korvato-sim: ready"))) {
    proc_.waitForReadyRead(100);
    output_ += QString::fromUtf8(proc_.readAllStandardOutput());
  }
  udpPort_ = quint16(Capture(output_, "korvato-sim: udp [^:\\s]+:(\\d+)").toUInt());
  ptyPath_ = Capture(output_, "korvato-sim: pty (\\S+) ->");
  fsRoot_ = Capture(output_, "korvato-sim: fs (\\S+)");
  static const QRegularExpression kMore(QStringLiteral("korvato-sim: instrument (\\d+) udp \\S+ fs (\\S+)"));
  for (auto it = kMore.globalMatch(output_); it.hasNext();) {
    const auto m = it.next();
    fsRoots_[m.captured(1).toInt()] = m.captured(2);
  }
  // waitForReadyRead() watches the current read channel only, so RequestLog() depends on this
  // switch.
  proc_.setReadChannel(QProcess::StandardError);
  ok_ =
      output_.contains(QStringLiteral("korvato-sim: ready")) && udpPort_ != 0 && (pty.isEmpty() || !ptyPath_.isEmpty());
  return ok_;
}

void SimProcess::Stop() {
  if (proc_.state() == QProcess::NotRunning) return;
  ::kill(pid_t(proc_.processId()), SIGTERM);  // our own child only
  // SIGKILL follows only when SIGTERM has not ended the child within 3 s.
  if (!proc_.waitForFinished(3000)) {
    ::kill(pid_t(proc_.processId()), SIGKILL);
    proc_.waitForFinished(3000);
  }
}

void SimProcess::SetSilent(bool on) {
  // The state check matters: processId() is 0 when nothing runs, and kill(0, …) would signal the
  // test's own process group.
  if (proc_.state() == QProcess::Running) ::kill(pid_t(proc_.processId()), on ? SIGUSR1 : SIGUSR2);
}

QString SimProcess::Control(const QString& command) {
  // A datagram socket bound to a path of its own, so the answer comes back.
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return {};
  sockaddr_un me{}, sim{};
  me.sun_family = sim.sun_family = AF_UNIX;
  const QByteArray mine = dir_.filePath(QStringLiteral("ctl-client")).toLocal8Bit();
  const QByteArray theirs = controlPath_.toLocal8Bit();
  // The structures start zeroed and one byte is left uncopied, so both paths stay terminated.
  // bind() refuses an existing path, hence the unlink before it.
  std::strncpy(me.sun_path, mine.constData(), sizeof me.sun_path - 1);
  std::strncpy(sim.sun_path, theirs.constData(), sizeof sim.sun_path - 1);
  ::unlink(me.sun_path);
  QString answer;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&me), sizeof me) == 0) {
    const QByteArray text = command.toUtf8();
    ::sendto(fd, text.constData(), size_t(text.size()), 0, reinterpret_cast<sockaddr*>(&sim), sizeof sim);
    pollfd p{fd, POLLIN, 0};
    char buf[256];
    // One recv() is enough, as a datagram arrives whole. After 2 s without one the answer stays
    // empty.
    if (::poll(&p, 1, 2000) == 1) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n > 0) answer = QString::fromUtf8(buf, int(n));
    }
  }
  ::close(fd);
  ::unlink(me.sun_path);
  return answer;
}

QStringList SimProcess::RequestLog() {
  // Lines already written may still sit in the pipe.
  proc_.waitForReadyRead(20);
  // `log_` keeps growing, so each call returns the lines from the start, not just the new ones.
  log_ += QString::fromUtf8(proc_.readAllStandardError());
  QStringList lines;
  for (const QString& l : log_.split(QLatin1Char('\n')))
    if (l.startsWith(QStringLiteral("korvato-sim: #"))) lines << l;
  return lines;
}

}  // namespace korvato::test
