/*
 * Opens the instrument's three non-blocking endpoints and moves bytes through them: a UDP socket,
 * a pty and a Unix datagram socket. Each Open returns false with a reason in its error string, and
 * each destructor closes the descriptors its object still holds. Receiving returns at once when
 * nothing is waiting, so a caller can wait on fd() first. ControlSocket keeps the last sender
 * between calls, so Reply answers whichever command was received most recently.
 */
#include "transports.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/ipv4.h"

namespace korvato::sim {
namespace {

// Reads errno at the time of the call, so it must directly follow the call that failed.
std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

void NonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

UdpPort::~UdpPort() {
  if (fd_ >= 0) ::close(fd_);
}

bool UdpPort::Open(const std::string& host, uint16_t port, std::string& error) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  const auto ip = ParseIpv4Value(host);
  if (!ip) {
    error = "not an IPv4 address: " + host;
    return false;
  }
  a.sin_addr.s_addr = htonl(*ip);
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    error = Errno("udp " + host + ":" + std::to_string(port));
    return false;
  }
  // The port is read back because binding to port 0 lets the kernel pick a free one.
  socklen_t len = sizeof a;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  int size = 1 << 20;
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  return true;
}

bool UdpPort::Receive(Bytes& data, sockaddr_in& from) {
  // Larger than any UDP payload over IPv4 (65507 bytes), so no datagram is cut; the buffer is then
  // shrunk to what arrived.
  data.resize(65536);
  socklen_t len = sizeof from;
  ssize_t n = ::recvfrom(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
  if (n < 0) return false;
  data.resize(size_t(n));
  return true;
}

void UdpPort::Send(const uint8_t* data, size_t length, const sockaddr_in& to) {
  ::sendto(fd_, data, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

PtyPort::~PtyPort() {
  if (!link_.empty()) ::unlink(link_.c_str());
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
}

bool PtyPort::Open(const std::string& linkPath, std::string& error) {
  char name[256] = {};
  termios raw{};
  // Raw mode turns off echo and newline translation, so binary bytes pass unchanged.
  cfmakeraw(&raw);
  if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
    error = Errno("openpty");
    return false;
  }
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  NonBlocking(master_);
  slaveName_ = name;
  ::unlink(linkPath.c_str());  // a link left by an earlier run
  if (::symlink(name, linkPath.c_str()) != 0) {
    error = Errno("symlink " + linkPath);
    return false;
  }
  // Set only once the link exists, because the destructor removes whatever is named here.
  link_ = linkPath;
  return true;
}

size_t PtyPort::Read(uint8_t* buffer, size_t capacity) {
  ssize_t n = ::read(master_, buffer, capacity);
  return n > 0 ? size_t(n) : 0;
}

void PtyPort::Write(const uint8_t* data, size_t length) {
  // Held for the whole message, waits included, so that output from two threads does not
  // interleave.
  std::lock_guard lock(writeMu_);
  size_t done = 0;
  while (done < length) {
    ssize_t n = ::write(master_, data + done, length - done);
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return;
    // A full buffer gets up to 200 ms to drain, counted afresh after each partial write; after
    // that the rest is dropped.
    pollfd p{master_, POLLOUT, 0};
    if (::poll(&p, 1, 200) <= 0) return;
  }
}

ControlSocket::~ControlSocket() {
  if (fd_ >= 0) ::close(fd_);
  if (!path_.empty()) ::unlink(path_.c_str());
}

bool ControlSocket::Open(const std::string& path, std::string& error) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  // Equality is refused too, since the terminating zero needs the last byte.
  if (path.size() >= sizeof a.sun_path) {
    error = "control path too long: " + path;
    return false;
  }
  std::strcpy(a.sun_path, path.c_str());
  ::unlink(path.c_str());
  fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    error = Errno("control " + path);
    return false;
  }
  path_ = path;
  return true;
}

bool ControlSocket::Receive(std::string& command) {
  char buf[1024];
  // recvfrom overwrites the length with the sender's, so the full size must be restored before
  // each call.
  fromLen_ = sizeof from_;
  ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from_), &fromLen_);
  if (n < 0) return false;
  command.assign(buf, size_t(n));
  while (!command.empty() && (command.back() == '\n' || command.back() == '\r')) command.pop_back();
  return true;
}

void ControlSocket::Reply(const std::string& text) {
  if (fromLen_ <= sizeof(sa_family_t)) return;  // an unnamed sender
  ::sendto(fd_, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&from_), fromLen_);
}

}  // namespace korvato::sim
