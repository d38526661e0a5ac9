#pragma once
// The print port: what the instrument's Lua prints arrives as UDP datagrams
// of code page 936 text. Only datagrams from the chosen instrument count.
#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUdpSocket>

#include "comm/print_relay.h"

namespace korvato {

inline constexpr quint16 kPrintPort = 777;

class PrintListener : public QObject {
  Q_OBJECT
 public:
  explicit PrintListener(QObject* parent = nullptr);

  // Listens on `port` for the prints of `instrument`. An instrument on
  // loopback prints to loopback; one on the network to this machine's
  // address, so every interface is listened on then. A port below 1024
  // that this user may not bind is bound by the print relay instead. False
  // when the port cannot be bound: ErrorString() says why.
  bool Listen(const QHostAddress& instrument, quint16 port = kPrintPort);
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
    return relay_.AccessRefused() ? QAbstractSocket::SocketAccessError : socket_.error();
  }
  // The relay binds the port (this user may not).
  bool Relayed() const { return relay_.IsRunning(); }
  // Milliseconds since the last print arrived, or since Listen.
  qint64 QuietMs() const;
  // Datagrams from any other sender, dropped since the listener was made,
  // and the last of those senders.
  quint64 Dropped() const { return dropped_; }
  QHostAddress LastStranger() const { return lastStranger_; }

 signals:
  // One datagram, as the instrument sent it.
  void printed(const QByteArray& cp936);
  // A datagram from another sender was dropped.
  void strangerDropped(quint64 dropped, const QHostAddress& sender);

 private:
  void Read();
  // Every datagram, from the socket or the relay, with its sender.
  void Receive(const QByteArray& data, const QHostAddress& sender);
  static QHostAddress BindAddressFor(const QHostAddress& instrument);

  QUdpSocket socket_;
  PrintRelay relay_;
  QHostAddress instrument_;
  QHostAddress lastStranger_;
  quint64 dropped_ = 0;
  QElapsedTimer quiet_;
};

}  // namespace korvato
