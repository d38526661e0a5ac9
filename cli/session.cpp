#include "session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <atomic>

#include "commands.h"
#include "errors.h"

namespace korvato::cli {

namespace {
bool interruptedWait(const QElapsedTimer& t, int ms) { return t.elapsed() >= ms || interrupted(); }
}  // namespace

Session::Session(const Connection& c) : connection_(c), tcp_(std::make_unique<TFormTcp>()) {
  tcp_->SetScanPort(c.port);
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
  if (open != 1) throw Failure("cannot open serial port " + c.serialPath + " (in use, or no permission?)");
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

bool Session::waitIdle(int ms) {
  drain();  // the post has reached the worker
  const bool idle = waitFor([&] { return tcp_->workerState() == 0 || linkLost(); }, ms);
  drain();
  return idle;
}

bool Session::sendNowAndWait(std::function<void(RequestSender&)> send, int ms) {
  tcp_->SendNow(std::move(send));
  QObject* app = QCoreApplication::instance();
  QElapsedTimer t;
  t.start();
  while (!interruptedWait(t, ms)) {
    // The probe runs on the link thread behind the send, so it sees the
    // reply flag the send cleared; the posted call wakes this loop at once.
    auto flag = std::make_shared<std::atomic<int>>(-1);
    tcp_->SendNow([flag, app](RequestSender& s) {
      *flag = s.record().replyFlag;
      QMetaObject::invokeMethod(
          app, [] {}, Qt::QueuedConnection);
    });
    waitFor([&] { return flag->load() >= 0; }, 1000);
    if (flag->load() == 1) return true;
    QThread::usleep(250);
  }
  return false;
}

void Session::throwIfLinkLost() const {
  if (linkLost()) throw Failure("serial port " + connection_.serialPath + " closed (instrument unplugged?)");
}

std::string Session::noReply(int ms) const { return connection_.noReply(ms); }

}  // namespace korvato::cli
