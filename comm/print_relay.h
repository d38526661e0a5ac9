#pragma once
// The print port below 1024 for an ordinary user: korvato-print-relay binds
// it with the one capability it is given and passes each datagram with its
// sender over a socket pair. Only that small program holds the capability.
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QProcess>
#include <QString>
#include <memory>

class QSocketNotifier;

namespace korvato {

class PrintRelay : public QObject {
  Q_OBJECT
 public:
  explicit PrintRelay(QObject* parent = nullptr);
  ~PrintRelay() override;

  // The relay program: $KORVATO_PRINT_RELAY, the installed one beside the
  // program (../libexec/korvato/), else the build tree's; empty when none.
  static QString Path();
  // The one command that lets the relay bind ports below 1024.
  static QString EnableCommand();
  // What to tell a user whose bind of such a port was refused: the advice
  // with EnableCommand().
  static QString PrivilegeAdvice();

  // Starts the relay on `address`:`port` and waits for it to say it is
  // bound. False, with ErrorString() and whether the port was refused for
  // want of the privilege, when it could not.
  bool Start(const QHostAddress& address, quint16 port);
  void Stop();
  bool IsRunning() const { return fd_ >= 0; }
  quint16 Port() const { return port_; }
  QHostAddress address() const { return address_; }
  QString ErrorString() const { return error_; }
  bool AccessRefused() const { return accessRefused_; }
  void ClearError() {
    error_.clear();
    accessRefused_ = false;
  }

 signals:
  void datagram(const QByteArray& data, const QHostAddress& sender, quint16 senderPort);

 private:
  void Read();

  QProcess process_;
  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  quint16 port_ = 0;
  QHostAddress address_;
  QString error_;
  bool accessRefused_ = false;
};

}  // namespace korvato
