#pragma once
// The link set up from the connection options, with the waits a sequential
// command line needs on top of its signals. The commands run on the link
// interface, so a test runs them on the fake link.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <mutex>
#include <vector>

#include "comm/tformtcp.h"
#include "connection.h"
#include "output.h"

namespace korvato::cli {

// How often a wait looks again at a condition no event announces.
inline constexpr int kRecheckMs = 20;
// How soon a wait sees a host's own interrupt check turn true.
inline constexpr int kInterruptCheckMs = 50;

class Session {
 public:
  // Points the host at the instrument; a serial port is opened and checked
  // (Failure when it cannot be). With c.trace every frame goes to `report`'s
  // stderr, each line led by c.tag when there is one.
  Session(const Connection& c, Report& report);
  // On a link the caller owns (a test's fake): nothing is traced.
  Session(InstrumentLink& link, const Connection& c, Report& report);
  ~Session();

  InstrumentLink& link() { return *link_; }
  const Connection& Endpoint() const { return connection_; }

  // Runs the event loop until `done` or `ms` have passed; true when done.
  // `done` is looked at after each event the thread handles (a completion,
  // a link event, an interrupt); one that changes without any (a count of
  // the link thread, a quiet time) needs `recheckMs`.
  bool WaitFor(const std::function<bool()>& done, int ms, int recheckMs = 0);
  // Every signal the link thread emitted before this call has been handled.
  void Drain();
  // Submits a request (`submit` passes the Done it is given to the link)
  // and runs the event loop until its completion. Without one (interrupted,
  // the serial port gone) the result is empty.
  using Submit = std::function<RequestId(InstrumentLink::Done)>;
  std::optional<Completion> Await(const Submit& submit);

  // One request and its completion, blocking (InstrumentLink::Transact): an
  // interrupt completes it as Cancelled, a closed serial port as LinkDown.
  Completion transact(Request request, Lane lane = Lane::Mailbox);
  // Await() for a request on its lane.
  std::optional<Completion> SubmitAndWait(Request request, Lane lane);
  // Requests on the in-order lane at once, then the wait until the last has
  // completed: their completions in order, fewer when the wait was cut short.
  std::vector<Completion> AwaitInOrder(std::vector<Request> requests);

  // What a completion that is no success tells the user.
  std::string FailureText(const Completion& c) const;

  // The serial port went away (cable pulled, pty gone): the worker does not
  // step without it, so a wait for the worker would never end.
  bool LinkLost() const { return connection_.serial && !link_->serialOpen(); }
  void ThrowIfLinkLost() const;

  // "no reply from the instrument at … within … ms", or what came instead
  // when bytes arrived that made no reply (a damaged frame).
  std::string NoReply(int ms) const;
  // Bytes came from the instrument since the last request, only no reply.
  bool BytesArrived() const;

 private:
  void OnWire(const TFormTcp::WireEvent& e);
  void TraceReplyLoss();
  int tracedLoss_ = 0;

  Connection connection_;
  Report& report_;
  // What arrived from the instrument since the last frame went out
  // (written on the link thread).
  mutable std::mutex wireMu_;
  std::vector<uint8_t> sinceSent_;
  std::unique_ptr<TFormTcp> tcp_;  // the host, unless the link is the caller's
  InstrumentLink* link_;
  QObject context_;  // for the interrupt's connection
};

// The completion this thread's last Session::FailureText() described: a host
// that raises typed errors (the Python module) tells a time-out from a
// refusal by it, not by the message.
std::optional<Completion>& LastFailedCompletion();

// One trace line: "[  0.012345] TX 127.0.0.1:30010 01 03 00 0C 00 02 04 08".
std::string TraceLine(double seconds, const TFormTcp::WireEvent& e);

}  // namespace korvato::cli
