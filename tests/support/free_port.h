#pragma once
// A UDP port on 127.0.0.1 for a peer that is told its port before it starts
// (the simulator's print port, the command's --listen, the app's print
// port), so it cannot bind 0 and report. A port a socket bound to 0 was
// given and gave back may be handed to the next socket bound to 0 beside
// it; these come from below the kernel's ephemeral range instead, which no
// bind to 0 ever gets, and each is held by a lock on a file while its
// ReservedUdpPort lives, so no other test (of this run or another tree's)
// takes it meanwhile. A listener that can report its port binds 0 instead.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QUdpSocket>
#include <string>

namespace korvato::test {

class ReservedUdpPort {
 public:
  ReservedUdpPort() {
    const QString folder = QDir::temp().filePath(QStringLiteral("korvato-test-ports"));
    QDir().mkpath(folder);
    // Start where this process's id points, so that runs side by side seldom
    // try the same ports first.
    const int first = int(::getpid() % kCount);
    for (int i = 0; i < kCount && port_ == 0; ++i) {
      const quint16 port = quint16(kFirst + (first + i) % kCount);
      const std::string path = QDir(folder).filePath(QString::number(port)).toStdString();
      const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      if (fd < 0) continue;
      // Held by someone else, or in use by a program outside the tests.
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !Bindable(port)) {
        ::close(fd);
        continue;
      }
      fd_ = fd;
      port_ = port;
    }
  }
  ~ReservedUdpPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReservedUdpPort(const ReservedUdpPort&) = delete;
  ReservedUdpPort& operator=(const ReservedUdpPort&) = delete;

  // 0 when every port of the range was taken.
  quint16 port() const { return port_; }
  QString text() const { return QString::number(port_); }

 private:
  // Below 32768, where Linux starts handing out ports to binds to 0; clear
  // of the simulator's default 30010.
  static constexpr int kFirst = 21000;
  static constexpr int kCount = 8000;

  // Not shared: a socket that lets others share its port still fails this.
  static bool Bindable(quint16 port) {
    QUdpSocket any, local;
    return any.bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DontShareAddress) &&
           (any.close(), local.bind(QHostAddress::LocalHost, port, QAbstractSocket::DontShareAddress));
  }

  int fd_ = -1;
  quint16 port_ = 0;
};

}  // namespace korvato::test
