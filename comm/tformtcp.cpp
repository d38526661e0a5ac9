/*
 * Carries the host's calls over to the engine, which lives on the link thread. A call crosses as a
 * queued lambda, as a mailbox post followed by a pump, or as a direct read or write of an engine
 * field from the calling thread. Each request gets its id and has its Done filed before it leaves,
 * and the id travels with it so that its completion can be matched.
 */
#include "tformtcp.h"

#include <QMetaObject>
#include <QThread>

#include "link_engine.h"
#include "transfer/transfer_jobs.h"

namespace korvato {

TFormTcp::TFormTcp(QObject* parent) : InstrumentLink(parent), thread_(new QThread), engine_(new LinkEngine(*this)) {
  thread_->setObjectName(QStringLiteral("link"));
  engine_->moveToThread(thread_);
  // Qt still runs deferred deletions when a thread finishes, so the engine is destroyed by the end
  // of its own thread and the destructor below must not delete it.
  QObject::connect(thread_, &QThread::finished, engine_, &QObject::deleteLater);
  thread_->start();
  // Blocks until Start has run on the link thread, so no later call can reach an engine that has
  // not been started.
  QMetaObject::invokeMethod(engine_, &LinkEngine::Start, Qt::BlockingQueuedConnection);
}

// Stop is queued behind the calls already posted and needs the event loop still turning, hence
// before quit(). Deleting a QThread that still runs is fatal, hence wait() first. Must not run on
// the link thread, where the blocking call would deadlock.
TFormTcp::~TFormTcp() {
  QMetaObject::invokeMethod(engine_, &LinkEngine::Stop, Qt::BlockingQueuedConnection);
  thread_->quit();
  thread_->wait();
  delete thread_;
}

// Returns before `f` has run, so `f` must own what it captures. Calls run in the order they were
// queued.
template <typename F>
void TFormTcp::OnLink(F&& f) {
  QMetaObject::invokeMethod(engine_, std::forward<F>(f), Qt::QueuedConnection);
}

void TFormTcp::Pump() {
  OnLink([e = engine_] { e->Pump(); });
}

// A mailbox post: its id, its Done filed, the post, a pump.
template <typename F>
RequestId TFormTcp::Posted(Done done, F post) {
  const RequestId id = NextId();
  Track(id, std::move(done));
  // Runs at once on the calling thread, which is why the callers' lambdas may capture their
  // arguments by reference.
  post(id);
  Pump();
  return id;
}

// Queued although the caller is already on the host's thread: Deliver then runs only after the
// caller has received the id.
void TFormTcp::CompleteLater(Completion c) {
  QMetaObject::invokeMethod(
      this, [this, c = std::move(c)] { Deliver(c); }, Qt::QueuedConnection);
}

RequestId TFormTcp::Submit(Request request, Lane lane, Done done) {
  // A request's own wait wins. With a default of 500, a request with 250 keeps it and one with 0
  // gets 500; with a default of 0 it stays 0.
  if (!request.timeoutMs) request.timeoutMs = postTimeoutMs_;
  if (lane == Lane::Mailbox)
    return Posted(std::move(done), [&](RequestId id) { engine_->mailbox.Post(std::move(request), id); });
  const RequestId id = NextId();
  Track(id, std::move(done));
  // This lane bypasses the mailbox: requests join the worker's queue on the link thread in the
  // order of the Submit calls.
  OnLink([e = engine_, request = std::move(request), id]() mutable {
    e->core().worker.QueueInOrder(std::move(request), id);
    e->Pump();
  });
  return id;
}

RequestId TFormTcp::PostSearch(Done done) {
  return Posted(std::move(done), [&](RequestId id) {
    MailboxCommand c;
    c.command = kCmdSearch;
    c.id = id;
    engine_->mailbox.Post(c);
  });
}

RequestId TFormTcp::PostLuaImage(const QByteArray& image, uint16_t kind, Done done) {
  return Posted(std::move(done), [&](RequestId id) {
    korvato::PostLuaImage(engine_->mailbox, Bytes(image.begin(), image.end()), kind, id, postTimeoutMs_);
  });
}

RequestId TFormTcp::PostFileTransfer(std::vector<FileEntry> entries, const QString& appDir, Done done) {
  return Posted(std::move(done), [&](RequestId id) {
    korvato::PostFileTransfer(engine_->mailbox, std::move(entries), appDir.toStdString(), id, postTimeoutMs_);
  });
}

RequestId TFormTcp::PostReadback(uint32_t base, uint32_t total, const QString& appDir, Done done) {
  const RequestId id = NextId();
  Track(id, std::move(done));
  if (korvato::PostReadback(engine_->mailbox, base, total, appDir.toStdString(), id, postTimeoutMs_)) {
    Pump();
    return id;
  }
  // Refused before anything was posted: the waiting command stays.
  JobFinished f;
  f.kind = JobKind::Readback;
  f.result = JobResult::Refused;
  f.bytes = total;
  // Queued ahead of the completion to the same receiver, so listeners see the refused job's event
  // before its completion is delivered.
  QMetaObject::invokeMethod(
      this, [this, f] { emit linkEvent(f); }, Qt::QueuedConnection);
  Completion c;
  c.id = id;
  c.outcome = Outcome::Cancelled;
  c.isJob = true;
  c.job = JobResult::Refused;
  CompleteLater(c);
  return id;
}

RequestId TFormTcp::StartUpgrade(const QByteArray& image, const QString& fileName, Done done) {
  const RequestId id = NextId();
  Track(id, std::move(done));
  // The image is copied because the lambda runs after this call has returned. Setting it and
  // starting the job share one lambda, so the job cannot start without its image.
  OnLink([e = engine_, img = Bytes(image.begin(), image.end()), name = fileName.toStdString(), id]() mutable {
    e->jobs().upgrade.SetImage(std::move(img), std::move(name));
    e->core().worker.StartJobWhenFree(kUpgStart, id, JobKind::Upgrade);
    e->Pump();
  });
  return id;
}

void TFormTcp::StopTransfer() {
  // Cleared right here, not in the queued part, where it would also wipe a command posted just
  // after this call.
  engine_->mailbox.Clear();
  OnLink([e = engine_] {
    korvato::StopTransfer(e->core().worker);
    e->Pump();
  });
}

void TFormTcp::StopUpgrade() {
  OnLink([e = engine_] {
    korvato::StopUpgrade(e->core().worker);
    e->Pump();
  });
}

void TFormTcp::SetWireTrace(WireTrace trace) {
  OnLink([e = engine_, trace = std::move(trace)]() mutable { e->trace = std::move(trace); });
}

void TFormTcp::RunOnLink(std::function<void(InstrumentState&)> fn) {
  OnLink([e = engine_, fn = std::move(fn)] { fn(e->core().state); });
}

void TFormTcp::SetSerialFormat(const SerialFormat& format) {
  OnLink([e = engine_, format] { e->SetSerialFormat(format); });
}
void TFormTcp::OpenSerial(const QString& portName) {
  OnLink([e = engine_, portName] { e->OpenSerial(portName); });
}
void TFormTcp::CloseSerial() {
  OnLink([e = engine_] { e->CloseSerial(); });
}
void TFormTcp::ReopenSerial() {
  OnLink([e = engine_] { e->ReopenSerial(); });
}
bool TFormTcp::serialOpen() const { return engine_->serialIsOpen.load(); }

void TFormTcp::SetInterface(Interface i) {
  engine_->interfaceIndex = int(i);
  Pump();
}
void TFormTcp::SetInstrumentAddress(const QString& a) {
  engine_->SetInstrumentAddress(a);
  NoteInstrument(a);
}
void TFormTcp::SetScanPort(quint16 port) { engine_->SetScanPort(port); }
void TFormTcp::SetBroadcastAddress(const QString& a) { engine_->SetBroadcastAddress(a); }
void TFormTcp::SetAutoReadWave(bool on) {
  engine_->settings.autoReadWave = on;
  Pump();
}
// Only stores the index; unlike the switches around it, it does not pump.
void TFormTcp::SetDepthIndex(int index) { engine_->settings.depthIndex = index; }
void TFormTcp::SetAutoUpgrade(bool on) {
  engine_->settings.autoUpgrade = on;
  Pump();
}

void TFormTcp::CaptureTaken() {
  OnLink([e = engine_] {
    e->core().worker.captureComplete = 0;
    e->Pump();
  });
}

// These getters read the engine directly and neither wait for the link thread nor wake it, so two
// values read in a row may belong to different moments.
LinkActivity TFormTcp::activity() const { return engine_->core().worker.activity(); }
std::optional<JobKind> TFormTcp::runningJob() const { return engine_->core().worker.runningJob(); }
int TFormTcp::failureCount() const { return engine_->core().worker.failureCount.load(); }
int TFormTcp::lostReplies() const { return engine_->core().worker.replyLoss.lost(); }
int TFormTcp::awaitedReplies() const { return engine_->core().worker.replyLoss.seen(); }
quint64 TFormTcp::droppedDatagrams() const { return engine_->droppedDatagrams.load(); }

quint64 TFormTcp::droppedReplies() const { return engine_->droppedReplies.load(); }
quint16 TFormTcp::udpLocalPort() const { return engine_->udpLocalPort.load(); }
double TFormTcp::lastRoundTripUs() const { return double(engine_->lastRoundTripNs.load()) / 1000.0; }
quint64 TFormTcp::timedSteps() const { return engine_->timedSteps.load(); }
// Reads and clears in one atomic step, so activity noted in between is not lost.
bool TFormTcp::TakeSerialActivity() { return engine_->serialActivity.exchange(false); }

}  // namespace korvato
