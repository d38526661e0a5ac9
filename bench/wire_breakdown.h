#pragma once
// Where the time of an exchange over the paced pty goes, from two logs on the
// same steady clock: the simulator's (its --wire-log: every read and write of
// its pty side) and the computer's (every read it took and every frame it
// wrote). The two byte streams are paired by their running byte counts, so
// each reply's write meets the read that brought its last byte, and each
// request's write the read that took its first.
#include <cstdint>
#include <string>
#include <vector>

namespace korvato::bench {

int64_t SteadyNs();

// One read or write on one side, at `ns` on the steady clock.
struct WireStamp {
  int64_t ns = 0;         // a write: when its first byte left
  int64_t writtenNs = 0;  // a write: when it reached the pty (0: at `ns`)
  uint64_t bytes = 0;
  bool sent = false;    // written by this side
  int64_t dueNs = 0;    // simulator writes: when the paced wire had the last byte out
  int64_t askedNs = 0;  // simulator writes: when the request it answers was complete
};

// The computer's side, filled as it reads and writes (one thread).
class HostStamps {
 public:
  HostStamps() { stamps_.reserve(1 << 16); }
  // `ns`: when the bytes were read, if not now (a reader that parses first).
  void Read(uint64_t bytes, int64_t ns = SteadyNs()) { Note(bytes, false, ns); }
  // `firstByteNs`: when the frame's first byte left, if not now.
  void Wrote(uint64_t bytes, int64_t firstByteNs = SteadyNs()) { Note(bytes, true, firstByteNs); }
  void Clear() { stamps_.clear(); }
  const std::vector<WireStamp>& stamps() const { return stamps_; }

 private:
  void Note(uint64_t bytes, bool sent, int64_t ns);
  std::vector<WireStamp> stamps_;
};

// A log in the simulator's --wire-log form ("r T N", "w T N D A"), with an
// optional "f T": the stamps before T were warm-up. Empty when unreadable.
struct WireLog {
  std::vector<WireStamp> stamps;
  int64_t fromNs = 0;
};
WireLog ReadWireLog(const std::string& path);
// Writes the computer's stamps in that form.
bool WriteWireLog(const std::string& path, const std::vector<WireStamp>& stamps, int64_t fromNs);

// Prints the breakdown as figure lines named `prefix`_…: the computer's
// turnaround (the read that completed a reply → its next request written),
// the simulator's (request complete → reply written, beyond the reply's own
// wire time at `baud`; of it, how late its write came after its due time),
// the pty's delivery each way, and the gap as the
// simulator sees it (reply written → next request read, beyond the
// request's own wire time when the computer paces its requests at `baud`);
// median and p95 each. A reply the simulator wrote in pieces counts as one,
// at its last piece. Only the exchanges from `fromNs` on count.
void PrintBreakdown(const std::string& prefix, const std::vector<WireStamp>& host, const std::vector<WireStamp>& sim,
                    uint32_t baud, int64_t fromNs, bool requestsPaced);

// Median and 95th percentile (0 when empty).
struct Spread {
  double median = 0, p95 = 0;
};
Spread SpreadOf(std::vector<double> v);
// "figure NAME_us" (median) and "figure NAME_p95_us" of microseconds `us`.
void PrintSpread(const std::string& name, const std::vector<double>& us);

}  // namespace korvato::bench
