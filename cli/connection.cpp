#include "connection.h"

#include <charconv>

#include "base/ipv4.h"
#include "comm/serial_permission.h"
#include "errors.h"

namespace korvato::cli {
namespace {

uint16_t ParsePort(const std::string& text, const std::string& what) {
  unsigned v = 0;
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size() || v == 0 || v > 65535)
    throw UsageError(what + ": '" + text + "' is no port number (1 … 65535)");
  return uint16_t(v);
}

}  // namespace

std::string Connection::Describe() const { return serial ? serialPath : host + ":" + std::to_string(port); }

std::string Connection::NoReply(int ms) const {
  return "no reply from the instrument at " + Describe() + " within " + std::to_string(ms) + " ms (is it on, and " +
         (serial ? "is this its port?)" : "is this its address and port?)");
}

std::string Connection::SerialOpenFailed(const std::string& reason) const {
  if (SerialPortDenied(QString::fromStdString(serialPath)))
    return "no permission to open serial port " + serialPath + ": on Linux the user needs the group dialout (" +
           kDialoutCommand + ", then log in again)";
  return "cannot open serial port " + serialPath + " (" + reason + ")";
}

void ParseUdpAddress(const std::string& text, const std::string& what, std::string& host, uint16_t& port) {
  host = text;
  const size_t colon = host.rfind(':');
  if (colon != std::string::npos) {
    port = ParsePort(host.substr(colon + 1), what);
    host.resize(colon);
  }
  if (host == "localhost") host = "127.0.0.1";
  // Only dotted quads: the link sends nothing to a name it cannot parse.
  if (!host.empty() && !ParseIpv4(host)) throw UsageError(what + ": '" + host + "' is no IPv4 address (a.b.c.d)");
}

Connection ResolveConnection(const ConnectionOptions& o, bool needInstrument) {
  Connection c;
  c.timeoutMs = o.timeoutMs;
  if (o.timeoutMs <= 0) throw UsageError("--timeout: give a time-out in milliseconds above 0");
  if (!o.udp.empty() && !o.serial.empty()) throw UsageError("give either --udp or --serial, not both");
  if (o.udp.size() > 1) throw UsageError("this command runs on one instrument: give --udp once");
  if (!o.serial.empty()) {
    c.serial = true;
    c.serialPath = o.serial;
  } else if (!o.udp.empty()) {
    ParseUdpAddress(o.udp[0], "--udp", c.host, c.port);
  }
  if (needInstrument && !c.Named()) throw UsageError("name the instrument: --udp HOST[:PORT] or --serial PORT");
  if (!o.broadcast.empty() && !ParseIpv4(o.broadcast))
    throw UsageError("--broadcast: '" + o.broadcast + "' is no IPv4 address");
  // An instrument on loopback is searched for there: nothing leaves the machine.
  c.broadcast = !o.broadcast.empty() ? o.broadcast : c.host.rfind("127.", 0) == 0 ? c.host : kEveryone;
  c.trace = o.trace;
  return c;
}

}  // namespace korvato::cli
