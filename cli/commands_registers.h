#pragma once
// The work of read and write once their arguments are checked, on any link:
// the command runs them on the host, a test on the fake link.
#include <cstdint>
#include <vector>

#include "output.h"
#include "session.h"

namespace korvato::cli {

// COUNT registers from `start`: a line each (with the float of a float
// register's pair) and the JSON result.
void ReadRegisters(Session& s, uint16_t start, uint16_t count, Report& out);
// One value: a single-register write; several: one block write.
void WriteRegisters(Session& s, uint16_t start, const std::vector<uint16_t>& words, Report& out);

}  // namespace korvato::cli
