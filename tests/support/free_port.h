#pragma once
// A UDP port on 127.0.0.1 that nobody held a moment ago, for a peer that is
// told its port before it starts (the simulator's print port and the
// command's --listen). A listener that can report its port binds 0
// instead: this one can still be taken by a test beside it.
#include <QUdpSocket>

namespace korvato::test {

inline quint16 FreeUdpPort() {
  QUdpSocket s;
  s.bind(QHostAddress::LocalHost, 0);
  return s.localPort();
}

}  // namespace korvato::test
