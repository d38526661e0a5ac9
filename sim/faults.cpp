/*
 * Decides the fate of each reply and changes the settings by text command. Next only returns a
 * decision; Corrupt and SplitPoints work out the details when called. All three draw from one
 * generator, so a repeatable run needs the same calls in the same order.
 */
#include "faults.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace korvato::sim {

FaultDecision Faults::Next() {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const double dropDraw = u(rng_), corruptDraw = u(rng_);
  FaultDecision d;
  d.request = ++count_;
  // A draw is never below 0, so rate 0 drops nothing. The numbered drops count from 1, as count_
  // is raised first.
  d.drop = s_.silent || dropDraw < s_.dropRate || s_.dropNth.count(d.request) > 0;
  d.corrupt = corruptDraw < s_.corruptRate;
  d.split = s_.split;
  d.merge = s_.merge;
  d.delayMs = s_.delayMs;
  return d;
}

void Faults::Corrupt(Bytes& reply) {
  if (reply.empty()) return;
  std::uniform_int_distribution<size_t> pos(0, reply.size() - 1);
  std::uniform_int_distribution<int> bit(0, 7);
  reply[pos(rng_)] ^= uint8_t(1u << bit(rng_));
}

std::vector<size_t> Faults::SplitPoints(size_t length) {
  if (length < 2) return {};
  // Cuts lie between 1 and length - 1, so no piece is empty. Two equal cuts become one, so a long
  // reply may still go in two pieces.
  std::uniform_int_distribution<size_t> cut(1, length - 1);
  std::vector<size_t> points{cut(rng_)};
  if (length >= 8) points.push_back(cut(rng_));
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

std::string Faults::Apply(const std::string& command) {
  std::istringstream in(command);
  std::string key, value;
  in >> key >> value;
  auto onOff = [&](bool& field) {
    if (value != "on" && value != "off" && value != "1" && value != "0") return false;
    field = value == "on" || value == "1";
    return true;
  };
  auto rate = [&](double& field) {
    char* end = nullptr;
    double v = std::strtod(value.c_str(), &end);
    // Written as a negation so that NaN, which fails both comparisons, is refused.
    if (value.empty() || *end || !(v >= 0 && v <= 1)) return false;
    field = v;
    return true;
  };
  // Stays false for an unknown key. A "reset" restores the settings from construction, but neither
  // the request count nor the generator.
  bool ok = false;
  uint64_t n = 0;
  if (key == "drop-rate")
    ok = rate(s_.dropRate);
  else if (key == "corrupt-rate")
    ok = rate(s_.corruptRate);
  else if (key == "drop-nth")
    ok = ParseNumberList(value, s_.dropNth);
  else if (key == "delay-ms")
    ok = ParseUnsigned(value, 600000, n) && ((s_.delayMs = int(n)), true);
  else if (key == "split")
    ok = onOff(s_.split);
  else if (key == "merge")
    ok = onOff(s_.merge);
  else if (key == "silent")
    ok = onOff(s_.silent);
  else if (key == "seed")
    ok = ParseUnsigned(value, UINT64_MAX, n) && (rng_.seed(n), true);
  else if (key == "reset")
    ok = (s_ = initial_, true);
  else if (key == "requests")
    return "ok " + std::to_string(count_);
  return ok ? "ok" : "error: " + command;
}

}  // namespace korvato::sim
