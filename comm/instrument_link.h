#pragma once
// The link a window or the command line talks to the instrument through,
// by concern: what it tells (LinkEvents, the QObject with every signal),
// requests and their completions (LinkRequests), the connection
// (LinkConnection) and the oscilloscope's capture cycle (CaptureFeed). A
// page takes the concerns it uses; InstrumentLink is all of them, with the
// blocking waits of the command line on top. The communication host
// (TFormTcp) implements it; tests use a synchronous fake, or a bare
// LinkEvents for a page that only shows events.
#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "capture_feed.h"
#include "link_connection.h"
#include "link_events.h"
#include "link_requests.h"

namespace korvato {

class InstrumentLink : public LinkEvents, public LinkRequests, public LinkConnection, public CaptureFeed {
  Q_OBJECT
 public:
  explicit InstrumentLink(QObject* parent = nullptr);
  ~InstrumentLink() override;

  // Blocking, for a caller that does one thing after another (the command
  // line, a script): submits `request` and runs the calling thread's events
  // until it completes, at most `timeout`. Call it on the link object's
  // thread. A wait cut short completes here as TimedOut (the time-out),
  // LinkDown (the serial port closed) or Cancelled (CancelWaits); the
  // request itself still ends later, seen only by `completed`.
  Completion Transact(Request request, std::chrono::milliseconds timeout, Lane lane = Lane::Mailbox);
  // The same wait for any submission (a job: `submit` passes the Done it is
  // given on); empty when the wait was cut short.
  using Submitter = std::function<RequestId(Done)>;
  std::optional<Completion> Await(const Submitter& submit, std::chrono::milliseconds timeout);
  // Ends every Transact and Await now waiting (from a signal's notifier, a
  // stop button).
  void CancelWaits();

  QString chosenInstrument() const override { return chosenInstrument_; }

 protected:
  RequestId NextId();
  // Files `done` under `id`; Deliver runs it once and emits completed.
  void Track(RequestId id, Done done);
  void Deliver(const Completion& c);
  // SetInstrumentAddress implementations note the address here.
  void NoteInstrument(const QString& address);

 private:
  struct Wait;
  // `cut` says how a wait that got no completion ended.
  std::optional<Completion> Waited(const Submitter& submit, std::chrono::milliseconds timeout, Outcome* cut);
  std::vector<Wait*> waits_;  // the running ones, innermost last
  QString chosenInstrument_;
  RequestId lastId_ = 0;
  std::map<RequestId, Done> pending_;
};

}  // namespace korvato
