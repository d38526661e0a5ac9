#include "print_listener.h"

#include <QNetworkDatagram>
#include <QNetworkProxy>

namespace korvato {

PrintListener::PrintListener(QObject* parent) : QObject(parent), socket_(this) {
  socket_.setProxy(QNetworkProxy::NoProxy);
  connect(&socket_, &QUdpSocket::readyRead, this, &PrintListener::Read);
}

QHostAddress PrintListener::BindAddressFor(const QHostAddress& instrument) {
  return instrument.isLoopback() ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::AnyIPv4);
}

bool PrintListener::Listen(const QHostAddress& instrument, quint16 port) {
  Close();
  instrument_ = instrument;
  if (!socket_.bind(BindAddressFor(instrument), port)) return false;
  quiet_.start();
  return true;
}

bool PrintListener::SetInstrument(const QHostAddress& instrument) {
  if (!IsListening() || BindAddressFor(instrument) == socket_.localAddress()) {
    instrument_ = instrument;
    return true;
  }
  return Listen(instrument, Port());
}

void PrintListener::Close() {
  if (socket_.state() != QAbstractSocket::UnconnectedState) socket_.close();
}

bool PrintListener::IsListening() const { return socket_.state() == QAbstractSocket::BoundState; }

quint16 PrintListener::Port() const { return socket_.localPort(); }

QString PrintListener::ErrorString() const { return socket_.errorString(); }

qint64 PrintListener::QuietMs() const { return quiet_.isValid() ? quiet_.elapsed() : 0; }

void PrintListener::Read() {
  while (socket_.hasPendingDatagrams()) {
    const QNetworkDatagram d = socket_.receiveDatagram();
    if (!d.senderAddress().isEqual(instrument_, QHostAddress::TolerantConversion)) {
      lastStranger_ = d.senderAddress();
      emit strangerDropped(++dropped_, lastStranger_);
      continue;
    }
    quiet_.restart();
    emit printed(d.data());
  }
}

}  // namespace korvato
