#pragma once
// A stand-in instrument on a loopback port that records every frame the link
// sends and answers writes, so that a panel's traffic can be checked byte for
// byte.
#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>
#include <vector>

#include "comm/tformtcp.h"
#include "link/crc.h"

namespace korvato::testing {

class UdpPeer {
 public:
  UdpPeer() {
    socket_.bind(QHostAddress::LocalHost, 0);
    QObject::connect(&socket_, &QUdpSocket::readyRead, &socket_, [this] {
      while (socket_.hasPendingDatagrams()) {
        const QNetworkDatagram d = socket_.receiveDatagram();
        frames.push_back(d.data());
        const QByteArray f = d.data();
        // Answered as the instrument does: a single write with its echo,
        // coil and register blocks with address, function, start, count and
        // CRC, reads with zeros (the link holds a panel's in-order requests
        // while a read of its own waits for its reply).
        if (f.size() < 8) continue;
        QByteArray reply;
        if (f[1] == 0x06) {
          reply = f;
        } else {
          if (f[1] == 0x0F || f[1] == 0x10) reply = f.left(6);
          if (f[1] == 0x03) {
            const int count = uint8_t(f[4]) << 8 | uint8_t(f[5]);
            reply = f.left(2);
            reply.append(char(2 * count)).append(QByteArray(2 * count, 0));
          }
          if (!reply.isEmpty()) {
            const uint16_t crc = Crc16Modbus(reinterpret_cast<const uint8_t*>(reply.constData()), size_t(reply.size()));
            reply.append(char(crc & 0xFF)).append(char(crc >> 8));
          }
        }
        if (!reply.isEmpty()) socket_.writeDatagram(reply, d.senderAddress(), quint16(d.senderPort()));
      }
    });
  }
  // Points the link at this peer.
  void Attach(TFormTcp& tcp) {
    tcp.SetInterface(Interface::Ethernet);
    tcp.SetInstrumentAddress(QStringLiteral("127.0.0.1"));
    tcp.SetBroadcastAddress(QStringLiteral("127.0.0.1"));
    tcp.SetScanPort(socket_.localPort());
  }
  // Frames with this function code received so far.
  std::vector<QByteArray> WithFunction(uint8_t fn) const {
    std::vector<QByteArray> out;
    for (const QByteArray& f : frames)
      if (f.size() > 1 && uint8_t(f[1]) == fn) out.push_back(f);
    return out;
  }
  std::vector<QByteArray> frames;

 private:
  QUdpSocket socket_;
};

inline uint16_t Word(const QByteArray& f, int at) { return uint16_t(uint8_t(f[at]) << 8 | uint8_t(f[at + 1])); }

}  // namespace korvato::testing
