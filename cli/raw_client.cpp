/*
 * Carries out one request and its reply over UDP or a serial port, chosen in open(). The
 * constructors open the port, so a failure shows before any request is made. transact() sends,
 * then alternates between receive(), which appends raw bytes to a buffer, and cutReply(), which
 * looks for a valid frame in it. The buffer lives for one call, so a frame may arrive in pieces,
 * but nothing carries over to the next request.
 */
#include "raw_client.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QSerialPort>
#include <QUdpSocket>
#include <cstdio>

#include "errors.h"
#include "link/crc.h"
#include "link/registers.h"

namespace korvato::cli {
namespace {

class UdpClient : public RawClient {
 public:
  explicit UdpClient(const Connection& c) : RawClient(c), peer_(QString::fromStdString(c.host)) {
    socket_.setProxy(QNetworkProxy::NoProxy);
    // Port 0 lets the system choose a free local port.
    if (!socket_.bind(QHostAddress::AnyIPv4, 0))
      throw Failure("cannot open a UDP socket: " + socket_.errorString().toStdString());
  }

 protected:
  void send(const Bytes& f) override {
    socket_.writeDatagram(reinterpret_cast<const char*>(f.data()), qint64(f.size()), peer_, connection_.port);
  }
  bool receive(Bytes& into, int ms) override {
    // Datagrams already queued are taken without a wait. True means that the asked instrument sent
    // something, not that a frame is complete.
    if (!socket_.hasPendingDatagrams() && !socket_.waitForReadyRead(ms)) return false;
    bool got = false;
    while (socket_.hasPendingDatagrams()) {
      const QNetworkDatagram d = socket_.receiveDatagram();
      // Replies count only from the instrument that was asked.
      if (!d.senderAddress().isEqual(peer_, QHostAddress::TolerantConversion)) continue;
      const QByteArray bytes = d.data();
      into.insert(into.end(), bytes.begin(), bytes.end());
      got = true;
    }
    return got;
  }

 private:
  QUdpSocket socket_;
  QHostAddress peer_;
};

class SerialClient : public RawClient {
 public:
  explicit SerialClient(const Connection& c) : RawClient(c) {
    port_.setPortName(QString::fromStdString(c.serialPath));
    if (!port_.open(QIODevice::ReadWrite))
      throw Failure("cannot open serial port " + c.serialPath + ": " + port_.errorString().toStdString());
    port_.setBaudRate(2000000);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    // Drops what is in the port's buffers, so that bytes from before the first request are not
    // searched for its reply.
    port_.clear();
  }

 protected:
  void send(const Bytes& f) override {
    port_.write(reinterpret_cast<const char*>(f.data()), qint64(f.size()));
    port_.waitForBytesWritten(1000);
  }
  bool receive(Bytes& into, int ms) override {
    if (port_.bytesAvailable() == 0 && !port_.waitForReadyRead(ms)) return false;
    const QByteArray bytes = port_.readAll();
    into.insert(into.end(), bytes.begin(), bytes.end());
    return !bytes.isEmpty();
  }

 private:
  QSerialPort port_;
};

}  // namespace

std::unique_ptr<RawClient> RawClient::open(const Connection& c) {
  if (c.serial) return std::make_unique<SerialClient>(c);
  return std::make_unique<UdpClient>(c);
}

bool cutReply(Bytes& b, uint8_t fn, size_t length, RawReply& out) {
  while (!b.empty()) {
    if (b[0] != kSlaveAddress) {
      b.erase(b.begin());
      continue;
    }
    if (b.size() < 2) return false;
    // A refusal echoes the function with its top bit set: a request with function 0x03 is refused
    // with 0x83. That frame is five bytes long whatever `length` says: address, function, code and
    // two CRC bytes.
    if (b[1] == (fn | 0x80)) {
      if (b.size() < 5) return false;
      if (CheckFrame(b.data(), 5)) {
        out.frame.assign(b.begin(), b.begin() + 5);
        out.exception = b[2];
        b.erase(b.begin(), b.begin() + 5);
        return true;
      }
    } else if (b[1] == fn) {
      // Too short to judge yet: the bytes stay in the buffer, and the next call looks at them
      // again with more behind them.
      if (b.size() < length) return false;
      if (CheckFrame(b.data(), length)) {
        out.frame.assign(b.begin(), b.begin() + long(length));
        out.exception = 0;
        b.erase(b.begin(), b.begin() + long(length));
        return true;
      }
    }
    // Wrong function or failed CRC: only one byte goes, because the real frame may start inside
    // the bytes just looked at.
    b.erase(b.begin());
  }
  return false;
}

RawReply RawClient::transact(const Bytes& request, uint8_t fn, size_t length) {
  if (request.empty()) throw UsageError("the request is too long for the instrument");
  send(request);
  Bytes buffer;
  RawReply reply;
  const QDeadlineTimer deadline(connection_.timeoutMs);
  while (!deadline.hasExpired()) {
    // The deadline covers the whole exchange, so noise cannot prolong it. The wait is at least 1
    // ms, even if the time runs out after the loop's check.
    if (receive(buffer, int(std::max<qint64>(1, deadline.remainingTime()))) && cutReply(buffer, fn, length, reply))
      return reply;
  }
  throw Failure(connection_.noReply(connection_.timeoutMs));
}

std::string exceptionText(uint8_t code) {
  static constexpr const char* kTexts[] = {"", "illegal function", "illegal data address", "illegal data value",
                                           "device failure"};
  char buf[64];
  std::snprintf(buf, sizeof buf, "exception %u", unsigned(code));
  std::string s = buf;
  // Code 4 gives "exception 4 (device failure)"; 0, or 5 and above, gives the number alone.
  if (code > 0 && code < std::size(kTexts)) s += std::string(" (") + kTexts[code] + ")";
  return s;
}

}  // namespace korvato::cli
