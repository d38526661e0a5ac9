#pragma once
// Command-line settings of the simulated instrument.
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "link/registers.h"
#include "signal_sources.h"

namespace korvato::sim {

struct FaultSettings {
  double dropRate = 0;
  double corruptRate = 0;
  std::set<uint64_t> dropNth;  // request numbers, counted from 1
  int delayMs = 0;
  bool split = false;
  bool merge = false;
  bool silent = false;  // drop every reply (run-time switch)
};

struct Options {
  bool udp = true;
  std::string udpHost = "127.0.0.1";
  uint16_t udpPort = 30010;  // 0: any free port, printed at start
  std::string ptyPath;       // empty: no pty
  uint16_t printPort = 777;
  int instruments = 1;
  std::string fsRoot;  // empty: a temporary folder, removed at exit
  std::string targetImage;
  uint32_t targetBase = 0x08000000;
  std::string firmwareOut;
  uint32_t baud = 0;          // 0: no wire pacing
  uint64_t ethernetRate = 0;  // bits/s of each instrument's UDP link (0: unpaced)
  std::string wireLog;        // time stamps of every pty read and write (benchmarks)
  FaultSettings faults;
  uint64_t seed = 1;
  std::string controlPath;  // unix datagram socket for run-time control
  uint16_t calibGuard = kDefaultCalibInitGuard;
  int luaTimeoutMs = 30000;
  bool verbose = false;
  Probes probes;  // --signal: what CH1 and CH2 see instead of their wiring
  bool quiet = false;
};

// Parses argv; on failure returns nothing and sets `error` (empty for --help,
// with the usage text in `error` then as well).
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);

// "1,5,7-9" -> {1,5,7,8,9}; false on a malformed list.
bool ParseNumberList(const std::string& text, std::set<uint64_t>& out);

// Decimal or 0x-prefixed hex, within [0, max].
bool ParseUnsigned(const std::string& text, uint64_t max, uint64_t& out);

extern const char* const kUsage;

}  // namespace korvato::sim
