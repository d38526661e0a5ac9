#include "print_hub.h"

#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QThread>
#include <atomic>

namespace korvato::cli {
namespace {
std::atomic<PrintHub*> gHub{nullptr};
}  // namespace

PrintHub::PrintHub(bool loopbackOnly) : loopbackOnly_(loopbackOnly), socket_(this) {
  socket_.setProxy(QNetworkProxy::NoProxy);
  connect(&socket_, &QUdpSocket::readyRead, this, &PrintHub::Read);
  gHub = this;
}

PrintHub::~PrintHub() { gHub = nullptr; }

PrintHub* PrintHub::current() { return gHub.load(); }

bool PrintHub::Listen(quint16 port, QString* error) {
  bool ok = false;
  QString why;
  auto bind = [&] {
    if (socket_.state() == QAbstractSocket::BoundState) {
      ok = socket_.localPort() == port;
      if (!ok) why = QStringLiteral("the fleet listens on port %1 already").arg(socket_.localPort());
      return;
    }
    ok =
        socket_.bind(loopbackOnly_ ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::AnyIPv4), port);
    if (!ok) why = socket_.errorString();
  };
  if (QThread::currentThread() == thread())
    bind();
  else
    QMetaObject::invokeMethod(this, bind, Qt::BlockingQueuedConnection);
  if (!ok && error) *error = why;
  return ok;
}

void PrintHub::Read() {
  while (socket_.hasPendingDatagrams()) {
    const QNetworkDatagram d = socket_.receiveDatagram();
    bool v4 = false;
    const quint32 from = d.senderAddress().toIPv4Address(&v4);
    if (v4) emit printed(from, d.data());
  }
}

}  // namespace korvato::cli
