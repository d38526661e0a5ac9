#include "session.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

#include "comm/wire_trace.h"
#include "commands.h"
#include "errors.h"
#include "exception_text.h"
#include "link/crc.h"

namespace korvato::cli {

namespace {

constexpr size_t kKeptBytes = 64;  // of a damaged reply, for the message

const auto kStart = std::chrono::steady_clock::now();

}  // namespace

std::string TraceLine(double seconds, const TFormTcp::WireEvent& e) { return WireTraceLine(seconds, e); }

Session::Session(InstrumentLink& link, const Connection& c, Report& report)
    : connection_(c), report_(report), link_(&link) {
  // An interrupt ends the wait for a request at once.
  WhenInterrupted(&context_, [this] { link_->CancelWaits(); });
}

Session::Session(const Connection& c, Report& report)
    : connection_(c), report_(report), tcp_(std::make_unique<TFormTcp>()), link_(tcp_.get()) {
  WhenInterrupted(&context_, [this] { link_->CancelWaits(); });
  tcp_->SetWireTrace([this](const TFormTcp::WireEvent& e) { OnWire(e); });
  tcp_->SetScanPort(c.port);
  tcp_->SetPostTimeout(uint32_t(std::max(c.timeoutMs, 1)));
  tcp_->SetBroadcastAddress(QString::fromStdString(c.broadcast));
  if (!c.serial) {
    tcp_->SetInterface(Interface::Ethernet);
    tcp_->SetInstrumentAddress(QString::fromStdString(c.host));
    return;
  }
  tcp_->SetInterface(Interface::Usb);
  tcp_->SetSerialFormat(SerialFormat{.baud = c.baud});
  if (!QFileInfo::exists(QString::fromStdString(c.serialPath)))
    throw Failure("serial port " + c.serialPath + " does not exist (is the instrument plugged in?)");
  int open = -1;
  QObject::connect(tcp_.get(), &TFormTcp::serialStateChanged, tcp_.get(), [&open](bool ok) { open = ok ? 1 : 0; });
  tcp_->OpenSerial(QString::fromStdString(c.serialPath));
  WaitFor([&] { return open >= 0; }, 5000);
  QObject::disconnect(tcp_.get(), &TFormTcp::serialStateChanged, nullptr, nullptr);
  if (open != 1) throw Failure(c.SerialOpenFailed("in use?"));
}

// Destroyed first: the link thread has ended before the members it
// reports into.
Session::~Session() { tcp_.reset(); }

Completion Session::transact(Request request, Lane lane) {
  // No limit of its own: the request's reply time-out ends it.
  return link_->Transact(std::move(request), std::chrono::milliseconds(INT32_MAX), lane);
}

void Session::OnWire(const TFormTcp::WireEvent& e) {
  if (connection_.trace) {
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - kStart).count();
    report_.Trace((connection_.tag.empty() ? "" : connection_.tag + " ") + TraceLine(t, e));
  }
  std::lock_guard lock(wireMu_);
  if (e.sent) {
    sinceSent_.clear();
  } else if (e.accepted) {
    sinceSent_.insert(sinceSent_.end(), e.data, e.data + std::min(e.size, kKeptBytes - sinceSent_.size()));
  }
}

bool Session::WaitFor(const std::function<bool()>& done, int ms, int recheckMs) {
  QElapsedTimer t;
  t.start();
  // The loop sleeps until an event comes: the deadline's, the link's, an
  // interrupt's (its notifier), or the recheck's.
  // A precise timer: a coarse one fires up to 5 % early, and a paced wait
  // (a reading a second) must not end before its time.
  bool expired = false;
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.setTimerType(Qt::PreciseTimer);
  QObject::connect(&deadline, &QTimer::timeout, [&expired] { expired = true; });
  deadline.start(ms);
  // A host's own interrupt check (the Python module's) comes with no event.
  if (recheckMs <= 0 && HasInterruptCheck()) recheckMs = kInterruptCheckMs;
  QTimer recheck;
  if (recheckMs > 0) recheck.start(recheckMs);
  // A wait ended by a posted event: Qt's own Unix dispatcher (the one
  // without GLib) delivers posted events and then sleeps on, so the loop
  // below would not see the change until some later event; it is looked at
  // again just before the thread sleeps.
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  QMetaObject::Connection beforeSleep;
  if (dispatcher)
    beforeSleep = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [&] {
      if (expired || done()) dispatcher->interrupt();
    });
  const auto disconnect = qScopeGuard([&] { QObject::disconnect(beforeSleep); });
  while (!done()) {
    if (expired || t.elapsed() >= ms) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (connection_.trace) TraceReplyLoss();
  }
  return true;
}

// A lossy link shows in the trace as it gets worse or better.
void Session::TraceReplyLoss() {
  if (!tcp_) return;
  const int lost = tcp_->lostReplies();
  if (lost == tracedLoss_) return;
  tracedLoss_ = lost;
  report_.Trace((connection_.tag.empty() ? "" : connection_.tag + " ") + std::to_string(lost) + " of the last " +
                std::to_string(tcp_->awaitedReplies()) + " replies lost");
}

void Session::Drain() {
  if (!tcp_) {  // a link of the caller's delivers as it goes
    QCoreApplication::processEvents();
    return;
  }
  // The marker travels link thread → main thread behind every signal the
  // link queued before it.
  // The host is the context: it lives on the thread that waits here, which
  // need not be the application's (a fleet target, a Python thread).
  auto arrived = std::make_shared<std::atomic<bool>>(false);
  QObject* host = tcp_.get();
  tcp_->RunOnLink([arrived, host](InstrumentState&) {
    QMetaObject::invokeMethod(
        host, [arrived] { *arrived = true; }, Qt::QueuedConnection);
  });
  WaitFor([&] { return arrived->load(); }, 5000);
}

std::optional<Completion> Session::Await(const Submit& submit) {
  // Shared: a completion that comes after an interrupted wait lands here,
  // not in a stack frame that is gone.
  auto done = std::make_shared<std::optional<Completion>>();
  submit([done](const Completion& c) { *done = c; });
  WaitFor([&] { return done->has_value() || Interrupted() || LinkLost(); }, INT32_MAX);
  return *done;
}

std::optional<Completion> Session::SubmitAndWait(Request request, Lane lane) {
  return Await([&](InstrumentLink::Done d) { return link_->Submit(std::move(request), lane, std::move(d)); });
}

std::vector<Completion> Session::AwaitInOrder(std::vector<Request> requests) {
  auto done = std::make_shared<std::vector<Completion>>();
  const size_t n = requests.size();
  for (Request& r : requests)
    link_->Submit(std::move(r), Lane::InOrder, [done](const Completion& c) { done->push_back(c); });
  WaitFor([&] { return done->size() == n || Interrupted() || LinkLost(); }, INT32_MAX);
  return *done;
}

std::optional<Completion>& LastFailedCompletion() {
  thread_local std::optional<Completion> last;
  return last;
}

std::string Session::FailureText(const Completion& c) const {
  LastFailedCompletion() = c;
  switch (c.outcome) {
    case Outcome::Exception:
      return "the instrument refused it: " + ExceptionText(c.exceptionCode);
    case Outcome::TimedOut:
      return NoReply(connection_.timeoutMs);
    case Outcome::Replaced:
      return "a later request took its place";
    case Outcome::Cancelled:
      return "it was cancelled";
    case Outcome::LinkDown:
      return "the connection went away";
    case Outcome::Answered:
      break;
  }
  return "it did not complete";
}

void Session::ThrowIfLinkLost() const {
  if (LinkLost()) throw Failure("serial port " + connection_.serialPath + " closed (instrument unplugged?)");
}

bool Session::BytesArrived() const {
  std::lock_guard lock(wireMu_);
  return !sinceSent_.empty();
}

std::string Session::NoReply(int ms) const {
  std::lock_guard lock(wireMu_);
  if (sinceSent_.empty()) return connection_.NoReply(ms);
  // Something came, only no reply: say what, so a bad cable or a wrong
  // baud rate is not taken for an instrument that is off.
  const bool crcOk = sinceSent_.size() >= 4 && CheckFrame(sinceSent_.data(), sinceSent_.size());
  return std::string(crcOk ? "what came from the instrument at " + connection_.Describe() + " answers no request"
                           : "a damaged reply came from the instrument at " + connection_.Describe() +
                                 " (its CRC does not match)") +
         ": " + WireHex(sinceSent_.data(), sinceSent_.size()) + (sinceSent_.size() >= kKeptBytes ? " …" : "");
}

}  // namespace korvato::cli
