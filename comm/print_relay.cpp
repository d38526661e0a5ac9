/*
 * Starts a helper process with one end of a socket pair as its descriptor 3, and turns each
 * datagram message it sends back into a signal. Start blocks until a status message tells how the
 * bind went, and sets up the notifier that drives Read after that. SOCK_SEQPACKET keeps message
 * bounds, so one recv takes one whole message. An open fd_ is what counts as running.
 */
#include "print_relay.h"

#include <arpa/inet.h>
#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <cstring>
#include <vector>

#include "relay/relay_wire.h"

namespace korvato {
namespace {

constexpr int kStartMs = 3000;
constexpr const char* kName = "korvato-print-relay";

}  // namespace

PrintRelay::PrintRelay(QObject* parent) : QObject(parent) {}

PrintRelay::~PrintRelay() { Stop(); }

QString PrintRelay::Path() {
  const QString env = qEnvironmentVariable("KORVATO_PRINT_RELAY");
  // Taken without a check: a wrong path makes Start fail instead of falling back to the installed
  // program.
  if (!env.isEmpty()) return env;
  const QString installed =
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../libexec/korvato/") + kName);
  // Resolving links and ".." makes EnableCommand name the real file.
  if (QFileInfo(installed).isExecutable()) return QFileInfo(installed).canonicalFilePath();
#ifdef KORVATO_RELAY_BUILD_PATH
  if (QFileInfo(QStringLiteral(KORVATO_RELAY_BUILD_PATH)).isExecutable()) return QStringLiteral(KORVATO_RELAY_BUILD_PATH);
#endif
  return {};
}

QString PrintRelay::EnableCommand() {
  const QString path = Path();
  return QStringLiteral("sudo setcap cap_net_bind_service=ep ") +
         (path.isEmpty() ? QStringLiteral("/usr/libexec/korvato/") + kName : path);
}

QString PrintRelay::PrivilegeAdvice() {
  return QStringLiteral("ports below 1024 need a privilege, given once with: ") + EnableCommand();
}

bool PrintRelay::Start(const QHostAddress& address, quint16 port) {
  // Without this a second Start would lose the open descriptor and find process_ still busy.
  Stop();
  accessRefused_ = false;
  const QString program = Path();
  if (program.isEmpty()) {
    error_ = QStringLiteral("not installed");
    return false;
  }
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
    error_ = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  const int child = pair[1];
  // The child's end becomes its fd 3 (dup2 clears close-on-exec there).
  process_.setChildProcessModifier([child] {
    if (dup2(child, 3) < 0) _exit(127);
  });
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.setStandardOutputFile(QProcess::nullDevice());
  process_.start(program, {address.toString(), QString::number(port)});
  ::close(child);
  fd_ = pair[0];
  if (!process_.waitForStarted(kStartMs)) {
    error_ = process_.errorString();
    Stop();
    return false;
  }
  pollfd p{fd_, POLLIN, 0};
  // One byte of kind, then a number in network byte order: the bound port after kReady, an errno
  // value after kFailed. Port 777 arrives as 0, 0, 3, 9.
  uint8_t status[5] = {};
  // A helper that exits without a word closes its end, so recv returns 0 and this counts as
  // unanswered, as a time-out does.
  const bool answered = poll(&p, 1, kStartMs) == 1 && recv(fd_, status, sizeof status, 0) == ssize_t(sizeof status);
  uint32_t value = 0;
  std::memcpy(&value, status + 1, 4);
  value = ntohl(value);
  if (!answered || status[0] != relay::kReady) {
    accessRefused_ = answered && status[0] == relay::kFailed && (value == EACCES || value == EPERM);
    error_ = answered && status[0] == relay::kFailed ? QString::fromLocal8Bit(std::strerror(int(value)))
                                                    : QStringLiteral("did not start");
    // Stop leaves error_ and accessRefused_ as they are, so the reason set above survives it.
    Stop();
    return false;
  }
  port_ = quint16(value);
  address_ = address;
  error_.clear();
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &PrintRelay::Read);
  return true;
}

// Harmless when nothing runs. Otherwise it can block the caller for a second while the helper ends
// by itself, and up to another after the kill.
void PrintRelay::Stop() {
  notifier_.reset();
  if (fd_ >= 0) ::close(fd_);  // the relay sees its socket close and ends
  fd_ = -1;
  port_ = 0;
  if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(1000)) {
    process_.kill();  // our own child, by its handle
    process_.waitForFinished(1000);
  }
}

void PrintRelay::Read() {
  static std::vector<uint8_t> message(relay::kHeader + 65536);
  for (;;) {
    const ssize_t n = recv(fd_, message.data(), message.size(), MSG_DONTWAIT);
    // The notifier fires again while data is waiting, so returning on EINTR loses no datagram.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) {
      // The relay ended: the port is no longer listened on.
      error_ = QStringLiteral("ended");
      Stop();
      return;
    }
    // This also keeps the subtraction below from wrapping. A message of just the header is an
    // empty datagram and is still passed on.
    if (size_t(n) < relay::kHeader || message[0] != relay::kDatagram) continue;
    uint32_t ip = 0;
    uint16_t from = 0;
    std::memcpy(&ip, message.data() + 1, 4);
    std::memcpy(&from, message.data() + 5, 2);
    emit datagram(QByteArray(reinterpret_cast<const char*>(message.data()) + relay::kHeader,
                             qsizetype(size_t(n) - relay::kHeader)),
                  QHostAddress(ntohl(ip)), ntohs(from));
  }
}

}  // namespace korvato
