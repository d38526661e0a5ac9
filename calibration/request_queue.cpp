#include "request_queue.h"

namespace korvato {

void RequestQueue::SetLink(InstrumentLink* link) {
  link_ = link;
  Next();
}

void RequestQueue::Add(Request r) {
  waiting_.push_back(std::move(r));
  Next();
}

void RequestQueue::Next() {
  if (busy_ || waiting_.empty() || !link_) return;
  Request r = std::move(waiting_.front());
  waiting_.pop_front();
  busy_ = true;
  if (r.sent) r.sent();
  // A link may complete at once (the test fake does): the next request then
  // starts from inside this call.
  auto done = InstrumentLink::Guarded(context_, [this, finished = std::move(r.done)](const Completion& c) {
    busy_ = false;
    if (finished) finished(c);
    Next();
  });
  switch (r.kind) {
    case Request::Kind::Read:
      link_->PostRead(r.reg, r.count, std::move(done));
      break;
    case Request::Kind::Write:
      link_->PostWrite(r.reg, r.values.empty() ? 0 : r.values.front(), std::move(done));
      break;
    case Request::Kind::WriteBlock:
      link_->PostWriteBlock(r.reg, r.values, std::move(done));
      break;
  }
}

}  // namespace korvato
