#include "instrument_link.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace korvato {

InstrumentLink::InstrumentLink(QObject* parent) : LinkEvents(parent) {}

InstrumentLink::~InstrumentLink() = default;

LinkRequests::Done LinkRequests::Guarded(const QObject* context, Done done) {
  return [guard = QPointer<const QObject>(context), done = std::move(done)](const Completion& c) {
    if (guard && done) done(c);
  };
}

struct InstrumentLink::Wait {
  QEventLoop loop;
  Outcome cut = Outcome::TimedOut;
  void End(Outcome why) {
    cut = why;
    loop.quit();
  }
};

std::optional<Completion> InstrumentLink::Waited(const Submitter& submit, std::chrono::milliseconds timeout,
                                                 Outcome* cut) {
  // Shared: a completion that comes after the wait was cut short lands here,
  // not in a stack frame that is gone.
  auto result = std::make_shared<std::optional<Completion>>();
  Wait wait;
  QPointer<QEventLoop> running(&wait.loop);
  submit([result, running](const Completion& c) {
    *result = c;
    if (running) running->quit();
  });
  if (result->has_value()) return *result;  // refused at once, or a synchronous link
  QTimer::singleShot(timeout, &wait.loop, [&wait] { wait.End(Outcome::TimedOut); });
  connect(this, &InstrumentLink::serialStateChanged, &wait.loop, [&wait](bool open) {
    if (!open) wait.End(Outcome::LinkDown);
  });
  waits_.push_back(&wait);
  wait.loop.exec();
  waits_.erase(std::find(waits_.begin(), waits_.end(), &wait));
  if (!result->has_value() && cut) *cut = wait.cut;
  return *result;
}

std::optional<Completion> InstrumentLink::Await(const Submitter& submit, std::chrono::milliseconds timeout) {
  return Waited(submit, timeout, nullptr);
}

Completion InstrumentLink::Transact(Request request, std::chrono::milliseconds timeout, Lane lane) {
  Completion c;
  c.function = request.function();
  const auto done = Waited(
      [&](Done d) {
        c.id = Submit(std::move(request), lane, std::move(d));
        return c.id;
      },
      timeout, &c.outcome);
  return done ? *done : c;
}

void InstrumentLink::CancelWaits() {
  for (Wait* w : waits_) w->End(Outcome::Cancelled);
}

RequestId InstrumentLink::NextId() { return ++lastId_; }

void InstrumentLink::Track(RequestId id, Done done) {
  if (done) pending_[id] = std::move(done);
}

void InstrumentLink::Deliver(const Completion& c) {
  if (c.id != 0) {
    const auto it = pending_.find(c.id);
    if (it != pending_.end()) {
      Done done = std::move(it->second);
      pending_.erase(it);
      done(c);
    }
  }
  emit completed(c);
}

void InstrumentLink::NoteInstrument(const QString& address) {
  if (address == chosenInstrument_) return;
  chosenInstrument_ = address;
  emit instrumentChosen(address);
}

}  // namespace korvato
