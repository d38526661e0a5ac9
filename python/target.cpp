/*
 * Splits a target string into connection options, has the command line's resolver make the
 * connection from them, and sets the baud rate on the result afterwards.
 */
#include "target.h"

#include <charconv>

#include "cli/errors.h"

namespace korvato::python {

cli::Connection ParseTarget(const std::string& target, int timeoutMs, bool trace) {
  cli::ConnectionOptions o;
  o.timeoutMs = timeoutMs;
  o.trace = trace;
  int32_t baud = 2000000;
  constexpr std::string_view kUdp = "udp://", kSerial = "serial://";
  const std::string_view t = target;
  if (t.starts_with(kSerial)) {
    std::string path(t.substr(kSerial.size()));
    if (const size_t q = path.find('?'); q != std::string::npos) {
      const std::string query = path.substr(q + 1);
      path.resize(q);
      if (!query.starts_with("baud="))
        throw cli::UsageError("'" + target + "': the one option of a serial target is ?baud=N");
      const char* b = query.data() + 5;
      const char* e = query.data() + query.size();
      const auto [p, ec] = std::from_chars(b, e, baud);
      // The test against e refuses text after the number, as in "9600x"; an empty number or one
      // beyond 32 bits sets ec.
      if (ec != std::errc() || p != e || baud <= 0) throw cli::UsageError("'" + target + "': baud=N, N above 0");
    }
    if (path.empty()) throw cli::UsageError("'" + target + "' names no serial port");
    o.serial = path;
  } else {
    o.udp = {std::string(t.starts_with(kUdp) ? t.substr(kUdp.size()) : t)};
  }
  cli::Connection c = cli::ResolveConnection(o);
  c.baud = baud;
  return c;
}

}  // namespace korvato::python
