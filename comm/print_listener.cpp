#include "print_listener.h"

#include <QNetworkDatagram>
#include <QNetworkProxy>

namespace korvato {

PrintListener::PrintListener(QObject* parent) : QObject(parent), socket_(this) {
  socket_.setProxy(QNetworkProxy::NoProxy);
  connect(&socket_, &QUdpSocket::readyRead, this, &PrintListener::Read);
}

bool PrintListener::Listen(const QHostAddress& instrument, quint16 port) {
  Close();
  instrument_ = instrument;
  const QHostAddress bindTo = instrument.isLoopback() ? QHostAddress(QHostAddress::LocalHost) : QHostAddress::AnyIPv4;
  if (!socket_.bind(bindTo, port)) return false;
  quiet_.start();
  return true;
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
    if (!d.senderAddress().isEqual(instrument_, QHostAddress::TolerantConversion)) continue;
    quiet_.restart();
    emit printed(d.data());
  }
}

}  // namespace korvato
