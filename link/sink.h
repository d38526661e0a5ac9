#pragma once
// Every visible effect of the protocol core goes through this interface:
// a typed event (link/events.h) or the completion of a request. The
// communication host turns them into its signals for the windows, the
// command line takes them through the host, tests record them.
#include "events.h"

namespace korvato {

class LinkSink {
 public:
  virtual ~LinkSink() = default;
  // A decoded value, a capture's progress or end, a job's stage, progress
  // or end. A capture: the worker starts the next cycle only after the front
  // end has taken it.
  virtual void Event(const LinkEvent&) {}
  // The one completion of a request or job.
  virtual void Completed(const Completion&) {}
};

}  // namespace korvato
