#pragma once
// Small helpers shared by the jobs.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "link/worker.h"

namespace korvato {

// Elapsed milliseconds as seconds "%d.%03d".
inline std::string Seconds(uint32_t ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%u.%03u", ms / 1000, ms % 1000);
  return buf;
}

// The programmer window's transfer label.
inline constexpr const char* kTransFileLabel = "LabelTransFile";

// The end of a transfer that went through: label, full bar, the same text in
// the Lua output box.
inline void ReportTransferDone(Worker& w, const std::string& text) {
  w.sink().SetLabel(kTransFileLabel, text);
  w.sink().Progress(100);
  w.sink().Log(LogBox::MemoLuaOut, text);
}

// In the job's first state, takes the payload of the command the worker took.
// Without a payload of the right type (or in a later state set from outside
// with no job running) the worker goes idle and the step ends: false.
template <class Payload>
bool HoldJob(Worker& w, uint32_t firstState, std::shared_ptr<const Payload>& job) {
  if (w.state() == firstState) job = std::dynamic_pointer_cast<const Payload>(w.taken().payload);
  if (job) return true;
  w.SetState(kIdle);
  return false;
}

}  // namespace korvato
