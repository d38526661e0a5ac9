#pragma once
// Small text helpers shared by the jobs.
#include <cstdint>
#include <cstdio>
#include <string>

namespace korvato {

// Elapsed milliseconds as seconds "%d.%03d".
inline std::string Seconds(uint32_t ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%u.%03u", ms / 1000, ms % 1000);
  return buf;
}

}  // namespace korvato
