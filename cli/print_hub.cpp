#include "print_hub.h"

#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QThread>
#include <atomic>

namespace korvato::cli {
namespace {
std::atomic<PrintHub*> gHub{nullptr};
}  // namespace

PrintHub::PrintHub(bool loopbackOnly) : loopbackOnly_(loopbackOnly), socket_(this), relay_(this) {
  socket_.setProxy(QNetworkProxy::NoProxy);
  connect(&socket_, &QUdpSocket::readyRead, this, &PrintHub::Read);
  connect(&relay_, &PrintRelay::datagram, this, [this](const QByteArray& data, const QHostAddress& sender) {
    bool v4 = false;
    const quint32 from = sender.toIPv4Address(&v4);
    if (v4) emit printed(from, data);
  });
  gHub = this;
}

PrintHub::~PrintHub() { gHub = nullptr; }

PrintHub* PrintHub::current() { return gHub.load(); }

bool PrintHub::Listen(quint16 port, QString* error) {
  bool ok = false;
  QString why;
  auto bind = [&] {
    const bool bound = socket_.state() == QAbstractSocket::BoundState;
    if (bound || relay_.IsRunning()) {
      const quint16 at = bound ? socket_.localPort() : relay_.Port();
      ok = at == port;
      if (!ok) why = QStringLiteral("the fleet listens on port %1 already").arg(at);
      return;
    }
    const QHostAddress address(loopbackOnly_ ? QHostAddress::LocalHost : QHostAddress::AnyIPv4);
    ok = socket_.bind(address, port);
    if (ok) return;
    why = socket_.errorString();
    if (socket_.error() != QAbstractSocket::SocketAccessError || port >= 1024) return;
    ok = relay_.Start(address, port);
    if (!ok)
      why += QStringLiteral(" (korvato-print-relay: %1); ports below 1024 need a privilege, given once with: %2")
                 .arg(relay_.ErrorString(), PrintRelay::EnableCommand());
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
