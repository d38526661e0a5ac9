#pragma once
// Small helpers shared by the jobs.
#include <cstdint>
#include <memory>
#include <string>

#include "link/worker.h"

namespace korvato {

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
