/*
 * Turns the command line into an Options value or an error text. ParseOptions walks the arguments
 * once, looking each up in a table of flags or a table of setters that take a value; the setters
 * write straight into the Options being built and return false to refuse. The small parsers
 * beneath them accept a text only as a whole, so trailing characters make a value bad. Parsing
 * stops at the first problem, and what depends on several options is checked after the loop.
 */
#include "options.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>

namespace korvato::sim {

// main tells help from an error by the leading "Usage:", so the text has to keep starting with it.
// The limits quoted here are plain text; the ones applied are in the ParseOptions table.
const char* const kUsage =
    "Usage: korvato-sim [options]\n"
    "The simulated KORVATO instrument: answers the instrument's Modbus-RTU frames on UDP and on a pty.\n"
    "\n"
    "Options:\n"
    "  --udp HOST:PORT        UDP endpoint (default 127.0.0.1:30010; port 0 picks a free one)\n"
    "  --no-udp               no UDP endpoint\n"
    "  --pty PATH             serial line on a pty, symlinked at PATH\n"
    "  --print-port N         port of the Lua print datagrams (default 777)\n"
    "  --instruments N        instruments, each at its own address from the --udp one on (default 1, at most 64)\n"
    "  --fs DIR               folder standing for 0:/ (default: a temporary folder)\n"
    "  --target-image FILE    target memory for read-back, at --target-base\n"
    "  --target-base ADDR     (default 0x08000000)\n"
    "  --firmware-out FILE    where a committed firmware image is written\n"
    "  --baud N               pace replies at N baud, 10 bits a byte (default off)\n"
    "  --ethernet-rate BPS    pace each instrument's UDP requests and replies at BPS bits/s (default off)\n"
    "  --wire-log FILE        time-stamp every pty read and write into FILE (for the benchmarks)\n"
    "  --drop-rate P --drop-nth LIST --delay-ms N --corrupt-rate P --split --merge --seed N\n"
    "                         fault injection\n"
    "  --control PATH         unix datagram socket for run-time control\n"
    "  --calib-guard V        CALIB_CTRL value that restores the default calibration (default 0x5AA5)\n"
    "  --lua-timeout-ms N     longest run of one Lua chunk (default 30000)\n"
    "  --signal CH=KIND[:key=value…]\n"
    "                         what CH1 or CH2 (1 or 2) sees instead of its wiring, once a channel:\n"
    "                         sine:freq=HZ:vpp=V:offset=V  square:freq=HZ:duty=PERCENT:low=V:high=V\n"
    "                         triangle:freq=HZ:vpp=V:offset=V  dc:level=V  uart:baud=B:text=TEXT:low=V:high=V\n"
    "                         i2c:addr=0xNN:data=HEX:low=V:high=V (for 1: SCL on 1, SDA on 2)\n"
    "  -v, --verbose          one log line per request on stderr\n"
    "  -q, --quiet            no start-up lines (the addresses, the folder): errors only\n"
    "  -V, --version          print the version and exit\n"
    "  -h, --help             print this text and exit\n";

// Base 0 lets strtoull take decimal, hex with 0x and octal with a leading 0: "0x10" is 16 and
// "010" is 8. out is written only on success.
bool ParseUnsigned(const std::string& text, uint64_t max, uint64_t& out) {
  // strtoull would accept a minus sign and wrap the value, turning "-1" into the largest number.
  if (text.empty() || text[0] == '-') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  if (errno != 0 || *end != '\0' || v > max) return false;
  out = v;
  return true;
}

// Reads numbers and inclusive ranges counted from 1: "3,5-7" gives 3, 5, 6 and 7. Empty items are
// skipped, so an empty text yields an empty set and succeeds. A range may span at most 100001
// numbers, which bounds the set one item can create. On failure, out may hold the items read so
// far.
bool ParseNumberList(const std::string& text, std::set<uint64_t>& out) {
  out.clear();
  size_t pos = 0;
  // pos may equal the size after a trailing comma; substr then returns an empty item and the loop
  // ends.
  while (pos <= text.size()) {
    size_t comma = text.find(',', pos);
    std::string item = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    if (!item.empty()) {
      uint64_t a = 0, b = 0;
      size_t dash = item.find('-');
      if (dash == std::string::npos) {
        if (!ParseUnsigned(item, UINT32_MAX, a) || a == 0) return false;
        b = a;
      } else if (!ParseUnsigned(item.substr(0, dash), UINT32_MAX, a) ||
                 !ParseUnsigned(item.substr(dash + 1), UINT32_MAX, b) || a == 0 || b < a || b - a > 100000) {
        return false;
      }
      // The 64-bit counter can step past an upper end of UINT32_MAX, where a 32-bit one would wrap
      // and never finish.
      for (uint64_t n = a; n <= b; ++n) out.insert(n);
    }
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return true;
}

namespace {

bool ParseRate(const std::string& text, double& out) {
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // An empty text leaves end at its terminator and would pass as 0, so it is refused separately.
  // The negated range test also turns away NaN, which a plain v < 0 || v > 1 would let through.
  if (text.empty() || *end != '\0' || !(v >= 0 && v <= 1)) return false;
  out = v;
  return true;
}

bool ParseHostPort(const std::string& text, std::string& host, uint16_t& port) {
  // Splits at the last colon, so the port is whatever follows it; ":30010" is refused for want of
  // a host.
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  uint64_t p = 0;
  if (!ParseUnsigned(text.substr(colon + 1), 65535, p)) return false;
  host = text.substr(0, colon);
  port = uint16_t(p);
  return true;
}

// Makes a setter that stores a bounded number in field. It keeps a reference, so the field must
// outlive it, and max must fit T because the cast does not check.
template <typename T>
std::function<bool(const std::string&)> Number(T& field, uint64_t max) {
  return [&field, max](const std::string& v) {
    uint64_t n = 0;
    if (!ParseUnsigned(v, max, n)) return false;
    field = T(n);
    return true;
  };
}

}  // namespace

// Arguments apply in order, so a repeated single-value option keeps its last value. On nullopt,
// error holds the message, or the usage text for help.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
  Options o;
  std::string why;  // what a setter found wrong, when it says more than "bad value"
  using Setter = std::function<bool(const std::string&)>;
  // These setters refer to the local o and why, so they must not be kept beyond this call.
  const std::map<std::string, Setter> valued = {
      {"--udp", [&](const std::string& v) { return ParseHostPort(v, o.udpHost, o.udpPort); }},
      {"--pty",
       [&](const std::string& v) {
         o.ptyPath = v;
         return !v.empty();
       }},
      {"--print-port", Number(o.printPort, 65535)},
      {"--instruments", [&](const std::string& v) { return Number(o.instruments, 64)(v) && o.instruments >= 1; }},
      {"--fs",
       [&](const std::string& v) {
         o.fsRoot = v;
         return !v.empty();
       }},
      {"--target-image",
       [&](const std::string& v) {
         o.targetImage = v;
         return !v.empty();
       }},
      {"--target-base", Number(o.targetBase, UINT32_MAX)},
      {"--firmware-out",
       [&](const std::string& v) {
         o.firmwareOut = v;
         return !v.empty();
       }},
      {"--baud", Number(o.baud, 100000000)},
      {"--ethernet-rate", Number(o.ethernetRate, 10000000000ull)},
      {"--wire-log",
       [&](const std::string& v) {
         o.wireLog = v;
         return !v.empty();
       }},
      {"--drop-rate", [&](const std::string& v) { return ParseRate(v, o.faults.dropRate); }},
      {"--corrupt-rate", [&](const std::string& v) { return ParseRate(v, o.faults.corruptRate); }},
      {"--drop-nth", [&](const std::string& v) { return ParseNumberList(v, o.faults.dropNth); }},
      {"--delay-ms", Number(o.faults.delayMs, 600000)},
      {"--seed", Number(o.seed, UINT64_MAX)},
      {"--control",
       [&](const std::string& v) {
         o.controlPath = v;
         return !v.empty();
       }},
      {"--calib-guard", Number(o.calibGuard, 0xFFFF)},
      {"--lua-timeout-ms", Number(o.luaTimeoutMs, 86400000)},
      {"--signal", [&](const std::string& v) { return AddProbe(v, o.probes, why); }},
  };
  const std::map<std::string, bool*> flags = {
      {"--split", &o.faults.split}, {"--merge", &o.faults.merge}, {"--verbose", &o.verbose},
      {"-v", &o.verbose},         {"--quiet", &o.quiet},           {"-q", &o.quiet}};
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i], value;
    bool hasValue = false;
    // Only long options split, and at the first equals sign: "--signal=1=dc:level=2" leaves
    // "1=dc:level=2" as the value. hasValue, not an empty value, records the split, so "--fs=" is
    // refused rather than taking the next argument.
    if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasValue = true;
    }
    if (arg == "--help" || arg == "-h") {
      error = kUsage;
      return std::nullopt;
    }
    if (arg == "--no-udp") {
      o.udp = false;
      continue;
    }
    if (auto f = flags.find(arg); f != flags.end()) {
      *f->second = true;
      continue;
    }
    auto s = valued.find(arg);
    if (s == valued.end()) {
      error = "unknown option " + arg + "\n" + kUsage;
      return std::nullopt;
    }
    if (!hasValue) {
      // Otherwise the next argument is taken as the value whatever it looks like, even with
      // leading dashes.
      if (i + 1 >= argc) {
        error = "option " + arg + " needs a value";
        return std::nullopt;
      }
      value = argv[++i];
    }
    if (!s->second(value)) {
      error = "bad value for " + arg + ": " + value + (why.empty() ? "" : ": " + why);
      return std::nullopt;
    }
  }
  // Checked after the loop because --no-udp and --pty may come in either order.
  if (!o.udp && o.ptyPath.empty()) {
    error = "nothing to listen on: give --udp or --pty";
    return std::nullopt;
  }
  return o;
}

}  // namespace korvato::sim
