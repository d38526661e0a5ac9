#pragma once
// A log box seen from the code that writes into it: one call a line.
#include <string>

namespace korvato {

class LineSink {
 public:
  virtual ~LineSink() = default;
  // `utf8` is one line without its line end.
  virtual void AddLine(const std::string& utf8) = 0;
};

}  // namespace korvato
