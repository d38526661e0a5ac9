#pragma once
// The print port shared by the links of a fleet: one socket (a port can be
// bound once), each datagram handed to the target whose instrument sent it.
// Lives on the main thread; targets subscribe from their own threads.
#include <QByteArray>
#include <QHostAddress>
#include <QObject>

#include "comm/print_listener.h"

namespace korvato::cli {

class PrintHub : public QObject {
  Q_OBJECT
 public:
  explicit PrintHub(bool loopbackOnly);
  ~PrintHub() override;
  // The hub of the running fleet, or nothing for a single instrument.
  static PrintHub* Current();

  // From any thread: the port is bound (the first time) on the hub's thread,
  // by the print relay when this user may not bind it. False with the
  // reason when it cannot be.
  bool Listen(quint16 port, QString* error);

 signals:
  void Printed(quint32 ipv4, const QByteArray& cp936);
  // The kernel dropped `datagrams` for want of room before they could be
  // read; whose they were is not known.
  void Lost(quint64 datagrams);

 private:
  bool loopbackOnly_;
  // The same socket as a single instrument's: a large receive buffer, each
  // wake-up draining the queue, the kernel's drops counted.
  PrintListener listener_;
};

}  // namespace korvato::cli
