#include "link_engine.h"

#include <QNetworkProxy>
#include <QSerialPort>
#include <QTimer>
#include <QUdpSocket>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <exception>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "base/ipv4.h"
#include "link/crc.h"
#include "link/limits.h"
#include "tformtcp.h"

namespace korvato {
namespace {

// A wait whose time-out the worker did not name (one that keeps its own
// time) is stepped this often, so its end is seen within a few milliseconds.
constexpr int kWaitStepMs = 2;
// A closed serial port in batch-upgrade mode is retried this often.
constexpr int kReopenMs = 100;
// Steps run back to back at most before the link thread serves its events.
constexpr int kMaxStepsPerPump = 256;
constexpr qint64 kBaud = 2000000;

int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

LinkEngine::LinkEngine(TFormTcp& host)
    : host_(host),
      sink_(std::make_unique<SignalSink>(host)),
      core_(std::make_unique<LinkCore>(*this, *this, *sink_, mailbox, settings)) {
  jobs_.Attach(core_->worker);
  clock_.start();
}

LinkEngine::~LinkEngine() = default;

uint32_t LinkEngine::NowMs() { return uint32_t(clock_.elapsed()); }

void LinkEngine::Start() {
  serial_ = new QSerialPort(this);
  udp_ = new QUdpSocket(this);
  stepTimer_ = new QTimer(this);
  reopenTimer_ = new QTimer(this);
  stepTimer_->setTimerType(Qt::PreciseTimer);
  reopenTimer_->setInterval(kReopenMs);
  connect(stepTimer_, &QTimer::timeout, this, [this] {
    ++timedSteps;
    Pump();
  });
  connect(reopenTimer_, &QTimer::timeout, this, [this] {
    if (UsbSelected() && !serial_->isOpen() && settings.autoUpgrade.load()) ReopenSerial();
    ArmTimers();
  });
  connect(serial_, &QSerialPort::readyRead, this, &LinkEngine::OnSerialReadable);
  connect(serial_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
    // A pulled cable or a vanished pty: close, so the watchdog and the
    // batch upgrade see the port closed and reopen it.
    if (e == QSerialPort::ResourceError && serial_->isOpen()) CloseSerial();
  });
  connect(udp_, &QUdpSocket::readyRead, this, &LinkEngine::OnUdpReadable);
  // The instrument is on the local network: no proxy look-up (it would start
  // a helper thread and ask the desktop's proxy settings for every send).
  udp_->setProxy(QNetworkProxy::NoProxy);
  udp_->bind(QHostAddress::AnyIPv4, 0);
  udpLocalPort = udp_->localPort();
  fast_.Attach(udp_->socketDescriptor());
  udp_->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(1 << 20));
  ArmTimers();
}

void LinkEngine::Stop() {
  stepTimer_->stop();
  reopenTimer_->stop();
  if (serial_->isOpen()) serial_->close();
  serialIsOpen = false;
  udp_->close();
}

bool LinkEngine::Waiting() const {
  if (core_->worker.HasInOrderWork()) return true;
  const uint32_t s = core_->worker.state();
  if (s == 0) return mailbox.Posted() || settings.autoReadWave.load();
  // The cycle's first state waits for the GUI, which calls back.
  if (s == kCaptureWait && core_->worker.captureComplete.load() != 0) return false;
  return true;
}

// A wait costs no wake-up until its time-out is due: bytes and posts step
// the worker themselves. Only a wait that names no time-out is polled.
void LinkEngine::ArmTimers(bool moreToDo) {
  const bool blocked = UsbSelected() && !serial_->isOpen();
  if (blocked || !Waiting()) {
    stepTimer_->stop();
  } else if (moreToDo) {
    stepTimer_->setSingleShot(true);
    stepTimer_->start(0);
    armedForMs_ = NowMs64();
  } else if (wakeAtMs_) {
    // A timer already set to fire no later stays: firing early costs one
    // step that finds nothing due, restarting it for every exchange costs
    // more.
    const bool armed = stepTimer_->isActive() && stepTimer_->isSingleShot() && armedForMs_ <= *wakeAtMs_;
    if (!armed) {
      const uint32_t left = uint32_t(std::max<int64_t>(0, int64_t(*wakeAtMs_ - NowMs64())));
      stepTimer_->setSingleShot(true);
      stepTimer_->start(int(std::min<uint32_t>(left, INT32_MAX)));
      armedForMs_ = *wakeAtMs_;
    }
  } else if (!stepTimer_->isActive() || stepTimer_->isSingleShot()) {
    stepTimer_->setSingleShot(false);
    stepTimer_->start(kWaitStepMs);
  }
  if (blocked && settings.autoUpgrade.load()) {
    if (!reopenTimer_->isActive()) reopenTimer_->start();
  } else {
    reopenTimer_->stop();
  }
}

void LinkEngine::Pump() {
  if (!serial_ || pumping_) return;
  // With USB chosen and the port closed the worker does not step.
  if (UsbSelected() && !serial_->isOpen()) {
    core_->worker.DropInOrder();
    sink_->Flush();
    ArmTimers();
    return;
  }
  pumping_ = true;
  bool moreToDo = true;
  for (int i = 0; i < kMaxStepsPerPump; ++i) {
    const uint32_t before = core_->worker.state();
    try {
      core_->worker.WorkerStateStep();
    } catch (const std::exception& e) {
      Fault(LinkFault::StepFailed, e.what());
      moreToDo = false;
      break;
    } catch (...) {
      Fault(LinkFault::StepFailed, "unknown exception");
      moreToDo = false;
      break;
    }
    // Stop once the machine waits: same state and nothing new to do, unless
    // the reply of the request just sent is here within the spin's bound.
    if (core_->worker.state() == before && !SpinForReply()) {
      moreToDo = false;
      break;
    }
  }
  pumping_ = false;
  const auto wake = core_->worker.WakeInMs();
  wakeAtMs_ = wake ? std::optional<int64_t>(NowMs64() + *wake) : std::nullopt;
  sink_->NoteActivity(core_->worker.activity());
  sink_->Flush();
  ArmTimers(moreToDo);
}

// A fault caught on the link thread: the user sees the link's own line, the
// developer the reason on the console.
void LinkEngine::Fault(LinkFault fault, const char* what) {
  qWarning("korvato link: %s (fault %d)", what, int(fault));
  sink_->Fault(fault);
  sink_->Flush();
}

// The round trip as a blocking client sees it: request out to reply in.
void LinkEngine::NoteReply(uint8_t flagBefore, qint64 arrivedNs) {
  if (flagBefore != 0 || core_->record.replyFlag != 1) return;
  lastRoundTripNs = arrivedNs - sentAtNs_;
  if (awaiting_ && !UsbSelected()) spin_.NoteRoundTrip(arrivedNs - sentAtNs_);
  awaiting_ = false;
}

// Right after a UDP request: poll the socket for its reply until the spin's
// bound, and handle it here. True when a reply (or an exception reply) came.
// Not for the serial port: its own zero wait, tried, lost boot-loader
// replies during the firmware upgrade.
bool LinkEngine::SpinForReply() {
  if (!awaiting_ || UsbSelected() || !fast_.attached() || !spin_.ShouldSpin()) return false;
  // The automatic capture cycle asks page after page for as long as it
  // runs: spinning there would hold a core the whole time, while sleeping
  // costs each page a wake-up, not the cycle its rate.
  if (core_->worker.activity() == LinkActivity::Capturing) return false;
  const qint64 deadline = sentAtNs_ + SpinPolicy::kCapNs;
  while (awaiting_) {
    if (PollDatagram()) {
      if (core_->record.exception) awaiting_ = false;
      continue;
    }
    if (clock_.nsecsElapsed() > deadline) {
      spin_.NoteMiss();
      return false;
    }
  }
  return true;
}

bool LinkEngine::PollDatagram() {
  QHostAddress from;
  quint16 fromPort = 0;
  const ptrdiff_t n = fast_.TryReceive(datagram_.data(), datagram_.size(), from, &fromPort);
  if (n < 0) return false;
  TakeDatagram(from, fromPort, size_t(n), clock_.nsecsElapsed());
  return true;
}

void LinkEngine::Trace(bool sent, bool serial, quint32 ipv4, quint16 port, const uint8_t* data, size_t size,
                       bool broadcast, const char* dropped, int64_t steadyNs) {
  if (!trace) return;
  TFormTcp::WireEvent e;
  e.steadyNs = steadyNs ? steadyNs : SteadyNs();
  e.sent = sent;
  e.serial = serial;
  e.broadcast = broadcast;
  e.accepted = dropped == nullptr;
  e.dropped = dropped;
  e.ipv4 = ipv4;
  e.port = port;
  e.data = data;
  e.size = size;
  trace(e);
}

void LinkEngine::SendFrame(const uint8_t* data, size_t length) {
  sentAtNs_ = clock_.nsecsElapsed();
  if (UsbSelected()) {
    if (serial_ && serial_->isOpen()) {
      WriteSerial(data, length);
      Trace(true, true, 0, 0, data, length);
    }
    return;
  }
  const quint32 address = instrument_.load();
  // Nothing goes out before the window has named the instrument.
  if (!udp_ || address == 0) return;
  if (!fast_.SendTo(data, length, address, scanPort_.load()))
    udp_->writeDatagram(reinterpret_cast<const char*>(data), qint64(length), QHostAddress(address), scanPort_.load());
  Trace(true, false, address, scanPort_.load(), data, length);
  awaiting_ = true;
}

// Out now, from the wake-up that took the reply. Straight to the port while
// nothing waits in the port's own buffer: writing through it arms a write
// notifier and wakes the link thread twice more for every request. What the
// port cannot take now (or an error, which the port then reports) goes
// through it.
void LinkEngine::WriteSerial(const uint8_t* data, size_t length) {
  size_t done = 0;
#ifdef Q_OS_UNIX
  if (serial_->bytesToWrite() == 0) {
    const ssize_t n = ::write(int(serial_->handle()), data, length);
    if (n > 0) done = size_t(n);
  }
#endif
  if (done == length) return;
  serial_->write(reinterpret_cast<const char*>(data + done), qint64(length - done));
  serial_->flush();
}

void LinkEngine::BroadcastFrame(const uint8_t* data, size_t length) {
  const auto [address, port] = Peer(true);
  if (udp_ && !address.isNull()) {
    udp_->writeDatagram(reinterpret_cast<const char*>(data), qint64(length), address, port);
    Trace(true, false, address.toIPv4Address(), port, data, length, true);
  }
}

std::pair<QHostAddress, quint16> LinkEngine::Peer(bool broadcast) const {
  const quint32 a = (broadcast ? broadcast_ : instrument_).load();
  return {a ? QHostAddress(a) : QHostAddress(), scanPort_.load()};
}

void LinkEngine::OnSerialReadable() {
  try {
    char buf[kSerialReadChunk];
    for (;;) {
      const qint64 n = serial_->read(buf, sizeof buf);
      if (n <= 0) break;
      const qint64 arrived = clock_.nsecsElapsed();
      const int64_t readAt = trace ? SteadyNs() : 0;
      serialActivity = true;
      const auto* bytes = reinterpret_cast<const uint8_t*>(buf);
      const uint8_t flag = core_->record.replyFlag;
      const uint64_t dropped = core_->record.dropped;
      if (UsbSelected()) {
        core_->receive.OnReceived(bytes, size_t(n));
        Trace(false, true, 0, 0, bytes, size_t(n), false, ParseDropped(dropped), readAt);
      } else {
        Trace(false, true, 0, 0, bytes, size_t(n), false,
              "serial text while UDP is the interface: taken as print text", readAt);
        core_->receive.OnPrintText(bytes, size_t(n));
      }
      NoteReply(flag, arrived);
    }
  } catch (const std::exception& e) {
    Fault(LinkFault::ReadFailed, e.what());
  } catch (...) {
    Fault(LinkFault::ReadFailed, "unknown exception");
  }
  Pump();
}

// What reaches the receive path: the instrument's own datagrams, from its
// address and port, and while a search runs the search records of every
// instrument. Why not, otherwise.
std::optional<std::string> LinkEngine::Refusal(const QHostAddress& from, quint16 port, const uint8_t* d,
                                               size_t n) const {
  if (UsbSelected()) return std::string("the serial line is the interface");
  bool v4 = false;
  const quint32 a = from.toIPv4Address(&v4);
  if (v4 && a != 0 && a == instrument_.load() && port == scanPort_.load()) return std::nullopt;
  const std::string sender = from.toString().toStdString() + ":" + std::to_string(port);
  if (n >= kBroadcastRecord && CheckFrame(d + kMacPrefix, kSearchReplyFrame)) {
    if (core_->record.expect.search) return std::nullopt;
    return "search records from " + sender + ", no search running";
  }
  return "from " + sender + ", not the instrument";
}

// After a parse: why its frames were dropped, when any was.
const char* LinkEngine::ParseDropped(uint64_t droppedBefore) {
  const uint64_t now = core_->record.dropped;
  if (now == droppedBefore) return nullptr;
  droppedReplies += now - droppedBefore;
  return core_->record.lastDrop.c_str();
}

// One datagram a wake-up: with one request out at a time, a second one is
// rarely queued behind it, and trying for it costs a failing read for every
// exchange. One that is queued wakes the link thread again at once.
void LinkEngine::OnUdpReadable() {
  QHostAddress from;
  quint16 fromPort = 0;
  const qint64 n =
      udp_->readDatagram(reinterpret_cast<char*>(datagram_.data()), qint64(datagram_.size()), &from, &fromPort);
  if (n >= 0) TakeDatagram(from, fromPort, size_t(n), clock_.nsecsElapsed());
  Pump();
}

void LinkEngine::TakeDatagram(const QHostAddress& from, quint16 port, size_t n, qint64 arrivedNs) {
  if (const auto refused = Refusal(from, port, datagram_.data(), n)) {
    ++droppedDatagrams;
    Trace(false, false, from.toIPv4Address(), port, datagram_.data(), n, false, refused->c_str());
    return;
  }
  const uint64_t dropped = core_->record.dropped;
  try {
    const uint8_t flag = core_->record.replyFlag;
    core_->receive.OnReceived(datagram_.data(), n);
    NoteReply(flag, arrivedNs);
  } catch (const std::exception& e) {
    Fault(LinkFault::ParseFailed, e.what());
  } catch (...) {
    Fault(LinkFault::ParseFailed, "unknown exception");
  }
  Trace(false, false, from.toIPv4Address(), port, datagram_.data(), n, false, ParseDropped(dropped));
}

namespace {

QSerialPort::Parity ParityOf(SerialParity p) {
  switch (p) {
    case SerialParity::Odd:
      return QSerialPort::OddParity;
    case SerialParity::Even:
      return QSerialPort::EvenParity;
    case SerialParity::Mark:
      return QSerialPort::MarkParity;
    case SerialParity::Space:
      return QSerialPort::SpaceParity;
    case SerialParity::None:
      break;
  }
  return QSerialPort::NoParity;
}

SerialFailure::Kind KindOf(QSerialPort::SerialPortError e) {
  switch (e) {
    case QSerialPort::DeviceNotFoundError:
      return SerialFailure::Kind::NotFound;
    case QSerialPort::PermissionError:  // also a port another program holds
      return SerialFailure::Kind::Permission;
    default:
      return SerialFailure::Kind::Other;
  }
}

}  // namespace

void LinkEngine::ReportSerialFailure(bool opening) {
  SerialFailure f{portName_, opening, KindOf(serial_->error()), serial_->errorString()};
  QMetaObject::invokeMethod(
      &host_, [h = &host_, f] { emit h->serialFailed(f); }, Qt::QueuedConnection);
}

void LinkEngine::OpenSerial(const QString& portName) {
  if (serial_->isOpen()) serial_->close();
  portName_ = portName;
  serial_->setPortName(portName);
  serial_->setReadBufferSize(0);
  serial_->clearError();
  bool ok = serial_->open(QIODevice::ReadWrite);
  if (ok) {
    // A rate or parity the port refuses would only give garbage: such an
    // open fails as a whole.
    ok = serial_->setBaudRate(qint32(format_.baud)) && serial_->setDataBits(QSerialPort::Data8) &&
         serial_->setParity(ParityOf(format_.parity)) && serial_->setStopBits(QSerialPort::OneStop) &&
         serial_->setFlowControl(QSerialPort::NoFlowControl);
    if (ok) {
      serial_->clear();
      core_->worker.AbandonWait();
    } else {
      ReportSerialFailure(true);
      serial_->close();
    }
  } else {
    ReportSerialFailure(true);
  }
  serialIsOpen = ok;
  QMetaObject::invokeMethod(
      &host_, [h = &host_, ok] { emit h->serialStateChanged(ok); }, Qt::QueuedConnection);
  Pump();
}

void LinkEngine::CloseSerial() {
  const bool was = serial_->isOpen();
  serial_->clearError();
  if (was) serial_->close();
  serialIsOpen = false;
  if (was) {
    if (serial_->error() != QSerialPort::NoError) ReportSerialFailure(false);
    // What waited for an answer on the closed port will not get one.
    if (UsbSelected()) {
      core_->worker.AbandonWait();
      core_->worker.DropInOrder();
      sink_->Flush();
    }
    QMetaObject::invokeMethod(
        &host_, [h = &host_] { emit h->serialStateChanged(false); }, Qt::QueuedConnection);
  }
  ArmTimers();
}

void LinkEngine::ReopenSerial() {
  if (portName_.isEmpty()) return;
  CloseSerial();
  OpenSerial(portName_);
}

namespace {
// An unparsable or non-IPv4 text gives 0: no traffic until a valid address.
quint32 AddressOf(const QString& text) { return ParseIpv4Value(text.trimmed().toStdString()).value_or(0); }
}  // namespace

void LinkEngine::SetInstrumentAddress(const QString& address) { instrument_ = AddressOf(address); }

void LinkEngine::SetScanPort(quint16 port) { scanPort_ = port; }

void LinkEngine::SetBroadcastAddress(const QString& address) { broadcast_ = AddressOf(address); }

}  // namespace korvato
