#pragma once
// The print port: what the instrument's Lua prints arrives as UDP datagrams
// of code page 936 text. Only datagrams from the chosen instrument count.
#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUdpSocket>

namespace korvato {

inline constexpr quint16 kPrintPort = 777;

class PrintListener : public QObject {
  Q_OBJECT
 public:
  explicit PrintListener(QObject* parent = nullptr);

  // Listens on `port` for the prints of `instrument`. An instrument on
  // loopback prints to loopback; one on the network to this machine's
  // address, so every interface is listened on then. False when the port
  // cannot be bound: ErrorString() says why.
  bool Listen(const QHostAddress& instrument, quint16 port = kPrintPort);
  void Close();
  bool IsListening() const;
  // The port bound (the one chosen when Listen was given 0).
  quint16 Port() const;
  QString ErrorString() const;
  // Milliseconds since the last print arrived, or since Listen.
  qint64 QuietMs() const;

 signals:
  // One datagram, as the instrument sent it.
  void printed(const QByteArray& cp936);

 private:
  void Read();

  QUdpSocket socket_;
  QHostAddress instrument_;
  QElapsedTimer quiet_;
};

}  // namespace korvato
