#pragma once
// A stand-in instrument on a loopback port that records every frame the link
// sends and echoes writes, so that a panel's traffic can be checked byte for
// byte.
#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>
#include <vector>

#include "comm/tformtcp.h"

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
        // Writes are answered with their first 6 bytes and a CRC-less tail
        // the link ignores: only the reply flag matters here.
        if (f.size() >= 8 && (f[1] == 0x06)) socket_.writeDatagram(f, d.senderAddress(), quint16(d.senderPort()));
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
