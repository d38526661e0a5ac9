/*
 * Passes print datagrams from one shared socket on as signals that carry the sender's IPv4 address
 * as a number. The constructor wires the listener and publishes the object in a process-wide
 * pointer, which the destructor clears. Listen() runs the bind on the hub's own thread and hands
 * the result back to the caller.
 */
#include "print_hub.h"

#include <QThread>
#include <atomic>

namespace korvato::cli {
namespace {
std::atomic<PrintHub*> gHub{nullptr};
}  // namespace

PrintHub::PrintHub(bool loopbackOnly) : loopbackOnly_(loopbackOnly), listener_(this) {
  connect(&listener_, &PrintListener::printedBy, this, [this](const QByteArray& data, const QHostAddress& sender) {
    bool v4 = false;
    const quint32 from = sender.toIPv4Address(&v4);
    if (v4) emit Printed(from, data);
  });
  connect(&listener_, &PrintListener::lost, this, [this](quint64 datagrams) { emit Lost(datagrams); });
  gHub = this;
}

PrintHub::~PrintHub() { gHub = nullptr; }

PrintHub* PrintHub::Current() { return gHub.load(); }

bool PrintHub::Listen(quint16 port, QString* error) {
  bool ok = false;
  QString why;
  auto bind = [&] {
    if (listener_.IsListening()) {
      // A repeated call for the port already bound succeeds without a new bind.
      ok = listener_.Port() == port;
      if (!ok) why = QStringLiteral("the fleet listens on port %1 already").arg(listener_.Port());
      return;
    }
    ok = listener_.ListenToAll(loopbackOnly_ ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::AnyIPv4),
                               port);
    if (ok) return;
    why = listener_.ErrorString();
    if (listener_.Error() == QAbstractSocket::SocketAccessError && port < 1024)
      why += QStringLiteral("; ") + PrintRelay::PrivilegeAdvice();
  };
  // A blocking queued call to one's own thread would deadlock, hence the direct call; otherwise
  // the caller waits, which keeps the captured locals alive.
  if (QThread::currentThread() == thread())
    bind();
  else
    QMetaObject::invokeMethod(this, bind, Qt::BlockingQueuedConnection);
  if (!ok && error) *error = why;
  return ok;
}

}  // namespace korvato::cli
