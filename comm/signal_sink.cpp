#include "signal_sink.h"

#include <QMetaObject>
#include <memory>

#include "tformtcp.h"

namespace korvato {

void SignalSink::Event(const LinkEvent& e) {
  // Progress in whole percent: a page redraws its bar only when it moves.
  if (const auto* p = std::get_if<CaptureProgress>(&e)) {
    const int percent = p->Percent();
    if (percent == capturePercent_) return;
    capturePercent_ = percent;
  } else if (std::holds_alternative<CapturePtr>(e)) {
    capturePercent_ = -1;
  }
  Later([h = &host_, e] { emit h->linkEvent(e); });
}

void SignalSink::Completed(const Completion& c) {
  Later([h = &host_, c] { h->Deliver(c); });
}

void SignalSink::Fault(LinkFault fault) {
  Later([h = &host_, fault] { emit h->linkFault(fault); });
}

void SignalSink::NoteActivity(LinkActivity activity) {
  if (activity == activity_) return;
  activity_ = activity;
  Later([h = &host_, activity] { emit h->activityChanged(activity); });
}

void SignalSink::Flush() {
  if (pending_.empty()) return;
  QMetaObject::invokeMethod(
      &host_,
      [batch = std::move(pending_)] {
        for (const auto& emitter : batch) emitter();
      },
      Qt::QueuedConnection);
  pending_.clear();
}

}  // namespace korvato
