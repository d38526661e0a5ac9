#pragma once
// The connection options every subcommand shares, checked once.
#include <cstdint>
#include <string>
#include <vector>

namespace korvato::cli {

inline constexpr uint16_t kDefaultScanPort = 30010;

inline constexpr const char* kEveryone = "255.255.255.255";

struct ConnectionOptions {
  std::vector<std::string> udp;  // HOST[:PORT] as typed, once or for each of several
  std::string targetsFile;       // one HOST[:PORT] a line
  bool allFound = false;         // every instrument that answers a search
  int parallel = 0;              // links at once (0: all, up to 32)
  std::string serial;            // device or pty path
  std::string broadcast;         // empty: a loopback --udp address, else kEveryone
  int timeoutMs = 1000;
  bool json = false;
  bool trace = false;
};

struct Connection {
  bool serial = false;
  std::string host;  // IPv4 dotted quad (UDP)
  uint16_t port = kDefaultScanPort;
  std::string serialPath;
  int32_t baud = 2000000;  // of the serial port
  std::string broadcast;
  int timeoutMs = 1000;
  bool trace = false;
  // Of one instrument among several: set for file names that must differ
  // from target to target (its address).
  std::string tag;

  bool Named() const { return serial || !host.empty(); }

  // "127.0.0.1:30010" or the serial path, for messages.
  std::string Describe() const;
  // What a time-out tells the user, and where to look.
  std::string NoReply(int ms) const;
  // Why the serial port did not open; a port this user may not open names
  // the dialout group and the command that adds the user to it.
  std::string SerialOpenFailed(const std::string& reason) const;
};

// Checks the options; throws UsageError with the reason. `needInstrument`
// is false for subcommands that reach no instrument (search names none).
Connection ResolveConnection(const ConnectionOptions& o, bool needInstrument = true);

// "HOST[:PORT]" into the host (a dotted quad, or empty when only a port is
// given) and the port; `what` names the option or line in the message.
void ParseUdpAddress(const std::string& text, const std::string& what, std::string& host, uint16_t& port);

}  // namespace korvato::cli
