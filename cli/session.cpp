#include "session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>

#include "commands.h"
#include "errors.h"
#include "exception_text.h"

namespace korvato::cli {

Session::Session(const Connection& c) : connection_(c), tcp_(std::make_unique<TFormTcp>()) {
  tcp_->SetScanPort(c.port);
  tcp_->SetPostTimeout(uint32_t(std::max(c.timeoutMs, 1)));
  tcp_->SetBroadcastAddress(QString::fromStdString(c.broadcast));
  if (!c.serial) {
    tcp_->SetInterface(Interface::Ethernet);
    tcp_->SetInstrumentAddress(QString::fromStdString(c.host));
    return;
  }
  tcp_->SetInterface(Interface::Usb);
  if (!QFileInfo::exists(QString::fromStdString(c.serialPath)))
    throw Failure("serial port " + c.serialPath + " does not exist (is the instrument plugged in?)");
  int open = -1;
  QObject::connect(tcp_.get(), &TFormTcp::serialStateChanged, tcp_.get(), [&open](bool ok) { open = ok ? 1 : 0; });
  tcp_->OpenSerial(QString::fromStdString(c.serialPath));
  waitFor([&] { return open >= 0; }, 5000);
  QObject::disconnect(tcp_.get(), &TFormTcp::serialStateChanged, nullptr, nullptr);
  if (open != 1) throw Failure(c.serialOpenFailed("in use?"));
}

Session::~Session() = default;

bool Session::waitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  // The tick wakes the loop to look at `done`; between ticks it sleeps.
  QTimer tick;
  tick.start(2);
  while (!done()) {
    if (t.elapsed() >= ms) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

void Session::drain() {
  // The marker travels link thread → main thread behind every signal the
  // link queued before it.
  auto arrived = std::make_shared<std::atomic<bool>>(false);
  QObject* app = QCoreApplication::instance();
  tcp_->RunOnLink([arrived, app](InstrumentState&) {
    QMetaObject::invokeMethod(
        app, [arrived] { *arrived = true; }, Qt::QueuedConnection);
  });
  waitFor([&] { return arrived->load(); }, 5000);
}

std::optional<Completion> Session::await(const Submit& submit) {
  // Shared: a completion that comes after an interrupted wait lands here,
  // not in a stack frame that is gone.
  auto done = std::make_shared<std::optional<Completion>>();
  submit([done](const Completion& c) { *done = c; });
  waitFor([&] { return done->has_value() || interrupted() || linkLost(); }, INT32_MAX);
  return *done;
}

std::optional<Completion> Session::sendNowAndWait(std::function<void(RequestSender&)> send, int ms) {
  return await([&](InstrumentLink::Done d) { return tcp_->SendNow(std::move(send), std::move(d), uint32_t(ms)); });
}

std::string Session::failure(const Completion& c) const {
  switch (c.outcome) {
    case Outcome::Exception:
      return "the instrument refused it: " + exceptionText(c.exceptionCode);
    case Outcome::TimedOut:
      return noReply(connection_.timeoutMs);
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

void Session::throwIfLinkLost() const {
  if (linkLost()) throw Failure("serial port " + connection_.serialPath + " closed (instrument unplugged?)");
}

std::string Session::noReply(int ms) const { return connection_.noReply(ms); }

}  // namespace korvato::cli
