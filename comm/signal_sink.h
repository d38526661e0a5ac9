#pragma once
// Turns the protocol core's events and completions into the link
// interface's signals.
// Runs on the link thread; everything gathered in one pump reaches the
// host's thread in one queued call.
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "link/instrument_state.h"
#include "link/sink.h"

namespace korvato {

class TFormTcp;

class SignalSink : public LinkSink {
 public:
  explicit SignalSink(TFormTcp& host) : host_(host) {}

  void Event(const LinkEvent& e) override;
  void Completed(const Completion& c) override;
  void Fault(LinkFault fault);
  // Emits activityChanged when the worker's activity differs from the last.
  void NoteActivity(LinkActivity activity);

  // Hands everything gathered since the last flush to the host's thread in
  // one event: a decoded block and its completion cost one wake-up.
  void Flush();

 private:
  template <typename F>
  void Later(F&& emitter) {
    pending_.emplace_back(std::forward<F>(emitter));
  }
  bool ShowProgress(const JobProgress& p);
  bool ShowProgress(const CaptureProgress& p);
  std::vector<std::function<void()>> pending_;
  TFormTcp& host_;
  int capturePercent_ = -1;
  std::chrono::steady_clock::time_point captureShownAt_;
  std::optional<JobProgress> shownProgress_;  // the last progress handed over
  LinkActivity activity_ = LinkActivity::Idle;
};

}  // namespace korvato
