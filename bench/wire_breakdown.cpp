/*
 * Turns the stamps taken at both ends of the pty into turnaround, lateness, gap and delivery
 * figures. HostStamps collects the computer's stamps in memory and ReadWireLog parses the
 * simulator's; PrintBreakdown folds split replies together, walks each side for the times between
 * its own stamps, then pairs the sides by byte position. The pairing needs both lists in time
 * order and starting at the same byte of each stream, so warm-up stamps must be passed in too and
 * are left out here by `fromNs`.
 */
#include "wire_breakdown.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace korvato::bench {

int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void HostStamps::Note(uint64_t bytes, bool sent, int64_t ns) {
  WireStamp s;
  s.ns = ns;
  // Kept apart from `ns`, which can lie in the past: a paced sender passes the time its first byte
  // left, while Deliveries has to count from the write itself.
  s.writtenNs = SteadyNs();
  s.bytes = bytes;
  s.sent = sent;
  stamps_.push_back(s);
}

WireLog ReadWireLog(const std::string& path) {
  WireLog out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    char what = 0;
    WireStamp s;
    if (!(f >> what >> s.ns)) continue;
    if (what == 'f') {
      out.fromNs = s.ns;
      continue;
    }
    if (!(f >> s.bytes)) continue;
    s.sent = what == 'w';
    // WriteWireLog puts out neither time; both then stay 0, and WholeReplies leaves such writes
    // unmerged.
    if (s.sent) f >> s.dueNs >> s.askedNs;
    out.stamps.push_back(s);
  }
  return out;
}

bool WriteWireLog(const std::string& path, const std::vector<WireStamp>& stamps, int64_t fromNs) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "f %lld\n", static_cast<long long>(fromNs));
  for (const WireStamp& s : stamps)
    std::fprintf(f, "%c %lld %llu\n", s.sent ? 'w' : 'r', static_cast<long long>(s.ns),
                 static_cast<unsigned long long>(s.bytes));
  // Closing flushes what is still buffered, so a failure here means an incomplete log.
  return std::fclose(f) == 0;
}

Spread SpreadOf(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  // For 40 values this takes v[20], the upper of the two middle ones, and v[38].
  return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 95 / 100)]};
}

void PrintSpread(const std::string& name, const std::vector<double>& us) {
  const Spread s = SpreadOf(us);
  std::printf("figure %s_us = %.1f us\n", name.c_str(), s.median);
  std::printf("figure %s_p95_us = %.1f us\n", name.c_str(), s.p95);
}

namespace {

// For each write of `from` (from `fromNs` on), the microseconds until the
// read of `to` that took its last byte (`lastByte`) or its first.
std::vector<double> Deliveries(const std::vector<WireStamp>& from, const std::vector<WireStamp>& to, bool lastByte,
                               int64_t fromNs) {
  std::vector<double> out;
  uint64_t written = 0, read = 0;
  size_t r = 0;
  for (const WireStamp& w : from) {
    if (!w.sent) continue;
    const uint64_t byte = lastByte ? written + w.bytes : written + 1;  // 1-based position in the stream
    // Counted even for writes before `fromNs`, or the positions of all later ones would be off.
    written += w.bytes;
    // Stops at the read holding `byte` without consuming it, as it may hold the next write's byte
    // too. Writes of 8 and 8 bytes against reads of 5 and 11: last bytes 8 and 16 both fall in the
    // second read.
    while (r < to.size() && (to[r].sent || read + to[r].bytes < byte)) {
      if (!to[r].sent) read += to[r].bytes;
      ++r;
    }
    if (r == to.size()) break;
    const int64_t at = w.writtenNs ? w.writtenNs : w.ns;
    if (w.ns >= fromNs) out.push_back(double(to[r].ns - at) / 1000.0);
  }
  return out;
}

// The simulator writes a long reply in pieces (its head, then its tail):
// one stamp a reply, with the bytes of all its pieces and the last piece's
// times, so a reply's figures are those of its last byte.
std::vector<WireStamp> WholeReplies(const std::vector<WireStamp>& stamps) {
  std::vector<WireStamp> out;
  out.reserve(stamps.size());
  for (const WireStamp& s : stamps) {
    WireStamp* last = out.empty() ? nullptr : &out.back();
    // Pieces of one reply share the time its request was complete; a read logged between two
    // writes keeps them apart.
    if (last && s.sent && last->sent && s.askedNs != 0 && s.askedNs == last->askedNs) {
      const uint64_t bytes = last->bytes + s.bytes;
      *last = s;
      last->bytes = bytes;
    } else {
      out.push_back(s);
    }
  }
  return out;
}

}  // namespace

void PrintBreakdown(const std::string& prefix, const std::vector<WireStamp>& host,
                    const std::vector<WireStamp>& simPieces, uint32_t baud, int64_t fromNs, bool requestsPaced) {
  const std::vector<WireStamp> sim = WholeReplies(simPieces);
  std::vector<double> hostTurn, simTurn, simLate, gap;
  const WireStamp* lastRead = nullptr;
  for (const WireStamp& s : host) {
    if (!s.sent) {
      lastRead = &s;
      continue;
    }
    if (lastRead && s.ns >= fromNs) hostTurn.push_back(double(s.ns - lastRead->ns) / 1000.0);
    // A second write with no read in between answers nothing and gives no turnaround.
    lastRead = nullptr;
  }
  const WireStamp* lastWrite = nullptr;
  for (const WireStamp& s : sim) {
    if (s.ns < fromNs) {
      // Keeps a gap from starting at a warm-up write.
      lastWrite = nullptr;
      continue;
    }
    if (s.sent) {
      // Ten bits on the wire per byte: 53 bytes at 2000000 baud take 265 us.
      const double wireNs = baud ? double(s.bytes) * 10 * 1e9 / baud : 0;
      simTurn.push_back((double(s.ns - s.askedNs) - wireNs) / 1000.0);
      simLate.push_back(double(s.ns - s.dueNs) / 1000.0);
      lastWrite = &s;
    } else if (lastWrite) {
      const double paced = requestsPaced && baud ? double(s.bytes) * 10 * 1e9 / baud : 0;
      gap.push_back((double(s.ns - lastWrite->ns) - paced) / 1000.0);
      lastWrite = nullptr;
    }
  }
  PrintSpread(prefix + "_host_turnaround", hostTurn);
  PrintSpread(prefix + "_sim_turnaround", simTurn);
  PrintSpread(prefix + "_sim_late", simLate);
  PrintSpread(prefix + "_pty_to_host", Deliveries(sim, host, true, fromNs));
  PrintSpread(prefix + "_pty_to_sim", Deliveries(host, sim, true, fromNs));
  PrintSpread(prefix + "_gap_seen_by_sim", gap);
  std::fflush(stdout);
}

}  // namespace korvato::bench
