#pragma once
// Run, stop and single as a scope is driven: a start waits for its first
// capture ("waiting for trigger"), runs on from there, and a single capture
// stops once it has arrived.
namespace korvato {

enum class RunState { Stopped, Waiting, Running };

class ScopeRun {
 public:
  void Start(bool single) {
    single_ = single;
    state_ = RunState::Waiting;
  }
  void Stop() { state_ = RunState::Stopped; }
  // A capture was drawn; true when that ends a single capture.
  bool CaptureArrived() {
    if (state_ == RunState::Stopped) return false;
    if (single_) {
      state_ = RunState::Stopped;
      return true;
    }
    state_ = RunState::Running;
    return false;
  }
  RunState state() const { return state_; }
  bool single() const { return single_; }

 private:
  RunState state_ = RunState::Stopped;
  bool single_ = false;
};

}  // namespace korvato
