/*
 * Receives UDP datagrams on one port and emits those whose sender is accepted. Listening first
 * closes whatever was open, then binds a socket of its own, or starts the relay when a port below
 * 1024 is refused for want of permission. The two ways in meet in Receive, which checks the
 * sender: the socket through Drain, woken by a notifier, and the relay through its datagram
 * signal. Either fd_ or the relay is in use, not both, so the state queries ask both.
 */
#include "print_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <vector>

namespace korvato {
namespace {

// Larger than any datagram: the instrument's are at most 4096 bytes, and a
// longer one must not be cut short without notice.
constexpr std::size_t kDatagramBuffer = 65536;

// EACCES and EPERM must both become SocketAccessError, because Bind tries the relay on that value
// alone.
QAbstractSocket::SocketError ErrorFor(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return QAbstractSocket::SocketAccessError;
    case EADDRINUSE:
      return QAbstractSocket::AddressInUseError;
    case EADDRNOTAVAIL:
      return QAbstractSocket::SocketAddressNotAvailableError;
    default:
      return QAbstractSocket::UnknownSocketError;
  }
}

}  // namespace

// The relay is a member and also a child: it is destroyed before the QObject base, which then no
// longer finds it among its children to delete.
PrintListener::PrintListener(QObject* parent) : QObject(parent), relay_(this) {
  connect(&relay_, &PrintRelay::datagram, this,
          [this](const QByteArray& data, const QHostAddress& sender) { Receive(data, sender); });
}

PrintListener::~PrintListener() { Close(); }

QHostAddress PrintListener::BindAddressFor(const QHostAddress& instrument) {
  return instrument.isLoopback() ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::AnyIPv4);
}

bool PrintListener::Listen(const QHostAddress& instrument, quint16 port) {
  Close();
  instrument_ = instrument;
  everySender_ = false;
  return Bind(BindAddressFor(instrument), port);
}

bool PrintListener::ListenToAll(const QHostAddress& address, quint16 port) {
  Close();
  instrument_ = QHostAddress();
  everySender_ = true;
  return Bind(address, port);
}

bool PrintListener::Bind(const QHostAddress& address, quint16 port) {
  // A refusal left from an earlier relay attempt would otherwise override error_ in Error() and
  // still show in ErrorString().
  relay_.ClearError();
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  local.sin_addr.s_addr = htonl(address.toIPv4Address());
  const int on = 1;
  const int buffer = kPrintReceiveBuffer;
  // Both are wishes: a kernel without them still delivers the prints.
  if (fd >= 0) {
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    ::setsockopt(fd, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);
  }
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    // Saved at once, since the close below may overwrite errno.
    const int error = errno;
    if (fd >= 0) ::close(fd);
    error_ = ErrorFor(error);
    errorString_ = QString::fromLocal8Bit(std::strerror(error));
    // The relay helps against missing permission alone. Port 777 already in use, for example,
    // gives AddressInUseError and returns here without starting it.
    if (error_ != QAbstractSocket::SocketAccessError || port == 0 || port >= 1024) return false;
    if (!relay_.Start(address, port)) return false;
    lost_ = 0;
    quiet_.start();
    return true;
  }
  // Asked to bind port 0, the kernel picks a free one. Reading the address back lets Port() and a
  // later rebind use the real number.
  socklen_t length = sizeof local;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
  fd_ = fd;
  bound_ = address;
  port_ = ntohs(local.sin_port);
  // The kernel counts drops per socket from its creation, so the last count read must start again
  // with the new socket.
  kernelDrops_ = 0;
  lost_ = 0;
  error_ = QAbstractSocket::UnknownSocketError;
  errorString_.clear();
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &PrintListener::Drain);
  quiet_.start();
  return true;
}

// While not listening this just stores the address for the sender check. Going from one network
// instrument to another keeps the socket, as both need every interface; going to a loopback
// instrument closes it and binds the same port again.
bool PrintListener::SetInstrument(const QHostAddress& instrument) {
  // Bind does not set bound_ when the relay takes the port, so the relay's own address is the one
  // to compare.
  const QHostAddress bound = relay_.IsRunning() ? relay_.address() : bound_;
  everySender_ = false;
  if (!IsListening() || BindAddressFor(instrument) == bound) {
    instrument_ = instrument;
    return true;
  }
  // Port() is evaluated before Listen runs, and so before Close sets the port to 0.
  return Listen(instrument, Port());
}

void PrintListener::Close() {
  relay_.Stop();
  // The notifier goes before its descriptor is closed, so that it never watches a number the
  // system may hand out again.
  notifier_.reset();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  port_ = 0;
}

bool PrintListener::IsListening() const { return fd_ >= 0 || relay_.IsRunning(); }

quint16 PrintListener::Port() const { return relay_.IsRunning() ? relay_.Port() : port_; }

// The relay's reason when it was tried: it says whether the relay itself
// lacks the privilege.
QString PrintListener::ErrorString() const {
  // A refused port without a relay program reads, for example, "Permission denied
  // (korvato-print-relay: not installed)".
  if (relay_.ErrorString().isEmpty()) return errorString_;
  return errorString_ + QStringLiteral(" (korvato-print-relay: ") + relay_.ErrorString() + QLatin1Char(')');
}

// Gives 0 until a first bind succeeds. Close leaves the clock running.
qint64 PrintListener::QuietMs() const { return quiet_.isValid() ? quiet_.elapsed() : 0; }

void PrintListener::Drain() {
  // Everything queued is read first and handed out after, so that the
  // kernel's queue is empty again before the output box takes its time.
  struct Received {
    QByteArray data;
    QHostAddress sender;
    quint64 lostBefore;
  };
  std::vector<Received> batch;
  std::vector<char> buffer(kDatagramBuffer);
  while (fd_ >= 0) {
    sockaddr_in from{};
    iovec io{buffer.data(), buffer.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(quint32))];
    // Built anew for each datagram, because recvmsg overwrites the name and control lengths with
    // what it filled in.
    msghdr m{};
    m.msg_name = &from;
    m.msg_namelen = sizeof from;
    m.msg_iov = &io;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(fd_, &m, MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;  // EAGAIN: drained; anything else waits for the next wake-up
    }
    quint64 lostBefore = 0;
    for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c)) {
      if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SO_RXQ_OVFL) continue;
      quint32 drops = 0;
      std::memcpy(&drops, CMSG_DATA(c), sizeof drops);
      // Unsigned 32-bit subtraction stays right when the count wraps: from 4294967290 to 4 it
      // gives 10.
      lostBefore = quint32(drops - kernelDrops_);
      kernelDrops_ = drops;
    }
    batch.push_back({QByteArray(buffer.data(), qsizetype(n)), QHostAddress(ntohl(from.sin_addr.s_addr)), lostBefore});
  }
  for (const Received& r : batch) {
    if (r.lostBefore) CountLost(r.lostBefore);
    Receive(r.data, r.sender);
  }
}

void PrintListener::CountLost(quint64 datagrams) {
  if (datagrams == 0) return;
  lost_ += datagrams;
  emit lost(datagrams, lost_);
}

// The tolerant comparison also matches an IPv4 address written in its IPv6-mapped form. A
// stranger's datagram is counted but does not restart the quiet clock.
void PrintListener::Receive(const QByteArray& datagram, const QHostAddress& sender) {
  if (!everySender_ && !sender.isEqual(instrument_, QHostAddress::TolerantConversion)) {
    lastStranger_ = sender;
    emit strangerDropped(++dropped_, lastStranger_);
    return;
  }
  quiet_.restart();
  emit printed(datagram);
  emit printedBy(datagram, sender);
}

}  // namespace korvato
