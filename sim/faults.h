#pragma once
// Fault injection on the replies: drop, delay, corrupt, split and merge, by
// rate or by request number, repeatable from a seed. Settable at run time.
#include <cstdint>
#include <random>
#include <string>

#include "link/bytes.h"
#include "options.h"

namespace korvato::sim {

struct FaultDecision {
  uint64_t request = 0;  // number of this request, from 1
  bool drop = false;
  bool corrupt = false;
  bool split = false;
  bool merge = false;
  int delayMs = 0;
};

class Faults {
 public:
  Faults(const FaultSettings& settings, uint64_t seed) : s_(settings), rng_(seed) {}

  // Called once per request; draws from the generator the same way whatever
  // the settings, so changing one rate does not shift the others.
  FaultDecision Next();
  // Flips one bit of one byte.
  void Corrupt(Bytes& reply);
  // Where to cut a reply sent in pieces (ascending, inside the reply).
  std::vector<size_t> SplitPoints(size_t length);

  // Run-time control: "drop-rate 0.5", "drop-nth 3,5-7", "delay-ms 20",
  // "corrupt-rate 0", "split on", "merge off", "silent on", "seed 7", "reset".
  // Returns "ok" or a text starting with "error".
  std::string Apply(const std::string& command);
  const FaultSettings& settings() const { return s_; }
  uint64_t requests() const { return count_; }

 private:
  FaultSettings s_;
  FaultSettings initial_ = s_;
  std::mt19937_64 rng_;
  uint64_t count_ = 0;
};

}  // namespace korvato::sim
