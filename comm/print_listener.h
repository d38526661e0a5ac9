#pragma once
// The print port: what the instrument's Lua prints arrives as UDP datagrams
// of code page 936 text. Only datagrams from the chosen instrument count.
// A burst of prints must not be lost without a word: each wake-up drains
// every queued datagram, the socket asks for a large receive buffer, and
// the kernel's count of datagrams it dropped for want of room is read with
// every datagram and reported.
#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUdpSocket>
#include <memory>

#include "comm/print_relay.h"

class QSocketNotifier;

namespace korvato {

inline constexpr quint16 kPrintPort = 777;
// Asked of the kernel for the print socket; it may grant less.
inline constexpr int kPrintReceiveBuffer = 4 << 20;

class PrintListener : public QObject {
  Q_OBJECT
 public:
  explicit PrintListener(QObject* parent = nullptr);
  ~PrintListener() override;

  // Listens on `port` for the prints of `instrument`. An instrument on
  // loopback prints to loopback; one on the network to this machine's
  // address, so every interface is listened on then. A port below 1024
  // that this user may not bind is bound by the print relay instead. False
  // when the port cannot be bound: ErrorString() says why.
  bool Listen(const QHostAddress& instrument, quint16 port = kPrintPort);
  // Listens on `address` for the prints of every sender (the port a fleet
  // shares): each comes with its sender through printedBy.
  bool ListenToAll(const QHostAddress& address, quint16 port);
  // Another instrument chosen while listening: the same port, bound anew
  // only when the interfaces to listen on change (false: that failed, and
  // the listener is closed).
  bool SetInstrument(const QHostAddress& instrument);
  void Close();
  bool IsListening() const;
  // The port bound (the one chosen when Listen was given 0).
  quint16 Port() const;
  QString ErrorString() const;
  QAbstractSocket::SocketError Error() const {
    return relay_.AccessRefused() ? QAbstractSocket::SocketAccessError : error_;
  }
  // The relay binds the port (this user may not).
  bool Relayed() const { return relay_.IsRunning(); }
  // Milliseconds since the last print arrived, or since Listen.
  qint64 QuietMs() const;
  // Datagrams from any other sender, dropped since the listener was made,
  // and the last of those senders.
  quint64 Dropped() const { return dropped_; }
  QHostAddress LastStranger() const { return lastStranger_; }
  // Datagrams the kernel dropped before they could be read, since Listen.
  quint64 Lost() const { return lost_; }

  // One datagram as it came in, from the socket or from anyone else who
  // received it on the port's behalf (a relay bound to a privileged port).
  void Receive(const QByteArray& datagram, const QHostAddress& sender);
  // Datagrams known to be lost on their way to Receive.
  void CountLost(quint64 datagrams);

 signals:
  // One datagram, as the instrument sent it.
  void printed(const QByteArray& cp936);
  // The same with its sender; every sender's when listening to all.
  void printedBy(const QByteArray& cp936, const QHostAddress& sender);
  // A datagram from another sender was dropped.
  void strangerDropped(quint64 dropped, const QHostAddress& sender);
  // `datagrams` were lost just before the next print; `total` since Listen.
  void lost(quint64 datagrams, quint64 total);

 private:
  bool Bind(const QHostAddress& address, quint16 port);
  void Drain();
  static QHostAddress BindAddressFor(const QHostAddress& instrument);

  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  QHostAddress bound_;
  quint16 port_ = 0;
  QAbstractSocket::SocketError error_ = QAbstractSocket::UnknownSocketError;
  QString errorString_;
  QHostAddress instrument_;
  bool everySender_ = false;
  QHostAddress lastStranger_;
  quint64 dropped_ = 0;
  quint64 lost_ = 0;
  quint32 kernelDrops_ = 0;  // the kernel's count as last read (it wraps)
  QElapsedTimer quiet_;
  PrintRelay relay_;
};

}  // namespace korvato
