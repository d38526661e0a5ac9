#pragma once
// Where an instrument is, as a script names it: "udp://HOST[:PORT]" or
// "serial:///dev/ttyACM0?baud=2000000" (a bare "HOST[:PORT]" is UDP).
#include <string>

#include "cli/connection.h"

namespace korvato::python {

// UsageError naming what is wrong.
cli::Connection ParseTarget(const std::string& target, int timeoutMs, bool trace);

}  // namespace korvato::python
