#pragma once
// Lives on the link thread: the serial port and the UDP socket, the protocol
// core and the worker. Steps the worker when bytes arrive, when something is
// posted, and when the time-out of a pending wait is due, so an idle or a
// waiting link costs nothing.
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "link/link_core.h"
#include "qt_platform.h"
#include "reply_spin.h"
#include "serial_format.h"
#include "signal_sink.h"
#include "tformtcp.h"
#include "transfer/transfer_jobs.h"

class QSerialPort;
class QTimer;
class QUdpSocket;

namespace korvato {

class TFormTcp;

class LinkEngine : public QObject, public Transport, public Clock {
  Q_OBJECT
 public:
  explicit LinkEngine(TFormTcp& host);
  ~LinkEngine() override;

  // Thread-safe parts, used directly by TFormTcp.
  Mailbox mailbox;
  WorkerSettings settings;
  std::atomic<int> interfaceIndex{0};
  std::atomic<bool> serialIsOpen{false};
  std::atomic<bool> serialActivity{false};
  std::atomic<quint64> droppedDatagrams{0};
  std::atomic<quint64> droppedReplies{0};
  std::atomic<quint16> udpLocalPort{0};
  // Request out to reply decoded, of the last answered request.
  std::atomic<qint64> lastRoundTripNs{0};
  std::atomic<quint64> timedSteps{0};

  // Link thread only (set through TFormTcp::SetWireTrace).
  TFormTcp::WireTrace trace;

  LinkCore& core() { return *core_; }
  TransferJobs& jobs() { return jobs_; }

  // Transport and Clock for the core.
  void SendFrame(const uint8_t* data, size_t length) override;
  void BroadcastFrame(const uint8_t* data, size_t length) override;
  uint32_t NowMs() override;

 public:
  // Thread-safe: take effect for the very next frame.
  void SetInstrumentAddress(const QString& address);
  void SetScanPort(quint16 port);
  void SetBroadcastAddress(const QString& address);

 public slots:
  void Start();  // creates the sockets on the link thread
  void Stop();
  void Pump();  // steps the worker as far as it can go now
  void SetSerialFormat(const SerialFormat& format) { format_ = format; }
  void OpenSerial(const QString& portName);
  void CloseSerial();
  void ReopenSerial();

 private:
  void OnSerialReadable();
  void OnUdpReadable();
  void TakeDatagram(const QHostAddress& from, quint16 port, size_t n, qint64 arrivedNs);
  bool SpinForReply();
  bool PollDatagram();
  std::optional<std::string> Refusal(const QHostAddress& from, quint16 port, const uint8_t* d, size_t n) const;
  const char* ParseDropped(uint64_t droppedBefore);
  bool Waiting() const;
  bool UsbSelected() const { return interfaceIndex.load() == 2; }
  void ArmTimers(bool moreToDo = false);
  void Fault(LinkFault fault, const char* what);
  void ReportSerialFailure(bool opening);

  TFormTcp& host_;
  std::unique_ptr<SignalSink> sink_;
  std::unique_ptr<LinkCore> core_;
  QtFileAccess files_;
  Cp936Codec codec_;
  CallbackSerialControl serialControl_{[this] { ReopenSerial(); }};
  TransferJobs jobs_{files_, serialControl_, codec_};
  QSerialPort* serial_ = nullptr;
  QUdpSocket* udp_ = nullptr;
  QTimer* stepTimer_ = nullptr;
  QTimer* reopenTimer_ = nullptr;
  QElapsedTimer clock_;
  QString portName_;
  SerialFormat format_;
  // Peer settings are set from the GUI thread and read on the link thread.
  // IPv4 as the instrument speaks it; 0 until the window names one, and
  // nothing is sent to 0.
  std::pair<QHostAddress, quint16> Peer(bool broadcast) const;
  std::atomic<quint32> instrument_{0};
  std::atomic<quint32> broadcast_{0};
  std::atomic<quint16> scanPort_{30010};
  bool pumping_ = false;
  // When the worker's nearest time-out is due (on clock_), if it named one.
  std::optional<int64_t> wakeAtMs_;
  int64_t armedForMs_ = 0;  // when the single-shot step timer fires
  int64_t NowMs64() const { return clock_.elapsed(); }
  qint64 sentAtNs_ = 0;
  bool awaiting_ = false;  // a UDP request is out and unanswered
  SpinPolicy spin_;
  DatagramDescriptor fast_;
  std::array<uint8_t, kReceiveArray> datagram_{};
  void NoteReply(uint8_t flagBefore, qint64 arrivedNs);
  // `ipv4`: the UDP peer (0 on the serial line).
  void Trace(bool sent, bool serial, quint32 ipv4, quint16 port, const uint8_t* data, size_t size,
             bool broadcast = false, const char* dropped = nullptr, int64_t steadyNs = 0);
  void WriteSerial(const uint8_t* data, size_t length);
};

}  // namespace korvato
