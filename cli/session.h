#pragma once
// The communication host set up from the connection options, with the waits
// a sequential command line needs on top of its signals.
#include <functional>
#include <memory>

#include "comm/tformtcp.h"
#include "connection.h"

namespace korvato::cli {

class Session {
 public:
  // Points the host at the instrument; a serial port is opened and checked
  // (Failure when it cannot be).
  explicit Session(const Connection& c);
  ~Session();

  TFormTcp& tcp() { return *tcp_; }
  const Connection& connection() const { return connection_; }

  // Runs the event loop until `done` or `ms` have passed; true when done.
  bool waitFor(const std::function<bool()>& done, int ms);
  // Every signal the link thread emitted before this call has been handled.
  void drain();
  // After a post or a job start: the worker took it and is idle again.
  bool waitIdle(int ms);

  // An immediate send (it goes out before the worker's next step), then
  // the wait for its reply; false after `ms` without one.
  bool sendNowAndWait(std::function<void(RequestSender&)> send, int ms);

  // The serial port went away (cable pulled, pty gone): the worker does not
  // step without it, so a wait for the worker would never end.
  bool linkLost() const { return connection_.serial && !tcp_->serialOpen(); }
  void throwIfLinkLost() const;

  // "no reply from the instrument at … within … ms"
  std::string noReply(int ms) const;

 private:
  Connection connection_;
  std::unique_ptr<TFormTcp> tcp_;
};

}  // namespace korvato::cli
