#include "signal_sink.h"

#include <QMetaObject>
#include <memory>

#include "tformtcp.h"

namespace korvato {

void SignalSink::Event(const LinkEvent& e) {
  if (const auto* p = std::get_if<CaptureProgress>(&e)) {
    if (!ShowProgress(*p)) return;
  } else if (std::holds_alternative<CapturePtr>(e)) {
    capturePercent_ = -1;
  } else if (const auto* j = std::get_if<JobProgress>(&e)) {
    if (!ShowProgress(*j)) return;
  }
  Later([h = &host_, e] { emit h->linkEvent(e); });
}

// A bar and a running time need no event for every block: a job's progress
// is handed over when its percent or its job changes, at its end, when it
// goes back (the next entry), or when the running time moved on by a fifth of
// a second. Saves the host's thread a wake-up for most blocks of a transfer.
bool SignalSink::ShowProgress(const JobProgress& p) {
  constexpr uint32_t kTimeStepMs = 200;
  const auto percent = [](const JobProgress& q) { return q.total ? q.done * 100 / q.total : 0; };
  const JobProgress* last = shownProgress_ ? &*shownProgress_ : nullptr;
  const bool shown = !last || last->kind != p.kind || last->total != p.total || p.done >= p.total ||
                     p.done < last->done || percent(p) != percent(*last) ||
                     p.elapsedMs - last->elapsedMs >= kTimeStepMs;
  if (shown) shownProgress_ = p;
  return shown;
}

// A capture's progress in whole percent, and only when it moves: its first
// and last pages, and between them a step a tenth of a second at most. A
// capture read back to back would otherwise wake the host's thread for every
// page, for a bar that no eye follows at that pace.
bool SignalSink::ShowProgress(const CaptureProgress& p) {
  constexpr auto kTimeStep = std::chrono::milliseconds(100);
  const int percent = p.Percent();
  if (percent == capturePercent_) return false;
  const auto now = std::chrono::steady_clock::now();
  const bool edge = percent < capturePercent_ || capturePercent_ < 0 || p.pagesDone >= p.pagesTotal;
  if (!edge && now - captureShownAt_ < kTimeStep) return false;
  capturePercent_ = percent;
  captureShownAt_ = now;
  return true;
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
