#pragma once
// The calibration window's requests through the mailbox, one at a time: the
// next is posted only when the link has finished with the one before, so a
// point pressed while another still waits does not replace it in the
// single-slot mailbox. The mailbox keeps its own rules for everyone else.
#include <QObject>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "comm/instrument_link.h"

namespace korvato {

class RequestQueue {
 public:
  struct Request {
    enum class Kind { Read, Write, WriteBlock };
    Kind kind = Kind::Write;
    uint16_t reg = 0;
    uint16_t count = 0;            // a read: registers
    std::vector<uint16_t> values;  // a write: its value; a block: all of them
    std::function<void()> sent;    // when it goes to the link
    InstrumentLink::Done done;     // with its completion
  };

  // `context` owns the queue: completions arriving after it is gone are
  // dropped.
  explicit RequestQueue(const QObject* context) : context_(context) {}
  void SetLink(InstrumentLink* link);

  void Add(Request r);
  // Requests not yet given to the link.
  size_t waiting() const { return waiting_.size(); }
  bool busy() const { return busy_; }

 private:
  void Next();

  const QObject* context_;
  InstrumentLink* link_ = nullptr;
  std::deque<Request> waiting_;
  bool busy_ = false;
};

}  // namespace korvato
