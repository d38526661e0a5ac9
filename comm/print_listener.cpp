#include "print_listener.h"

#include <QNetworkDatagram>
#include <QNetworkProxy>

namespace korvato {

PrintListener::PrintListener(QObject* parent) : QObject(parent), socket_(this), relay_(this) {
  socket_.setProxy(QNetworkProxy::NoProxy);
  connect(&socket_, &QUdpSocket::readyRead, this, &PrintListener::Read);
  connect(&relay_, &PrintRelay::datagram, this,
          [this](const QByteArray& data, const QHostAddress& sender) { Receive(data, sender); });
}

QHostAddress PrintListener::BindAddressFor(const QHostAddress& instrument) {
  return instrument.isLoopback() ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::AnyIPv4);
}

bool PrintListener::Listen(const QHostAddress& instrument, quint16 port) {
  Close();
  relay_.ClearError();
  instrument_ = instrument;
  if (!socket_.bind(BindAddressFor(instrument), port)) {
    if (socket_.error() != QAbstractSocket::SocketAccessError || port == 0 || port >= 1024) return false;
    if (!relay_.Start(BindAddressFor(instrument), port)) return false;
  }
  quiet_.start();
  return true;
}

bool PrintListener::SetInstrument(const QHostAddress& instrument) {
  const QHostAddress bound = relay_.IsRunning() ? relay_.address() : socket_.localAddress();
  if (!IsListening() || BindAddressFor(instrument) == bound) {
    instrument_ = instrument;
    return true;
  }
  return Listen(instrument, Port());
}

void PrintListener::Close() {
  relay_.Stop();
  if (socket_.state() != QAbstractSocket::UnconnectedState) socket_.close();
}

bool PrintListener::IsListening() const { return socket_.state() == QAbstractSocket::BoundState || relay_.IsRunning(); }

quint16 PrintListener::Port() const { return relay_.IsRunning() ? relay_.Port() : socket_.localPort(); }

// The relay's reason when it was tried: it says whether the relay itself
// lacks the privilege.
QString PrintListener::ErrorString() const {
  if (relay_.ErrorString().isEmpty()) return socket_.errorString();
  return socket_.errorString() + QStringLiteral(" (korvato-print-relay: ") + relay_.ErrorString() + QLatin1Char(')');
}

qint64 PrintListener::QuietMs() const { return quiet_.isValid() ? quiet_.elapsed() : 0; }

void PrintListener::Read() {
  while (socket_.hasPendingDatagrams()) {
    const QNetworkDatagram d = socket_.receiveDatagram();
    Receive(d.data(), d.senderAddress());
  }
}

void PrintListener::Receive(const QByteArray& data, const QHostAddress& sender) {
  if (!sender.isEqual(instrument_, QHostAddress::TolerantConversion)) {
    lastStranger_ = sender;
    emit strangerDropped(++dropped_, lastStranger_);
    return;
  }
  quiet_.restart();
  emit printed(data);
}

}  // namespace korvato
