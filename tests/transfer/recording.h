#pragma once
// What the job tests record, on top of the link tests' fakes.
#include <string>
#include <string_view>
#include <vector>

#include "link/bytes.h"
#include "tests/link/fakes.h"

namespace korvato::test {

// The link tests' recording sink, plus the label history and the progress
// values the jobs report.
struct JobSink : RecordingSink {
  std::vector<std::pair<std::string, std::string>> labelHistory;
  std::vector<int> progress;

  void SetLabel(std::string_view l, const std::string& t) override {
    RecordingSink::SetLabel(l, t);
    labelHistory.emplace_back(l, t);
  }
  void Progress(int p) override { progress.push_back(p); }
};

// Reproducible bytes that differ from file to file.
inline Bytes Pattern(size_t n, uint32_t seed = 1) {
  Bytes b(n);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& v : b) {
    x = x * 1103515245u + 12345u;
    v = uint8_t(x >> 16);
  }
  return b;
}

}  // namespace korvato::test
