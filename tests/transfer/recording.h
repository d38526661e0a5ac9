#pragma once
// Fakes that stand for the link's surroundings in the job tests: a settable
// clock, a transport that keeps every frame, a sink that keeps every effect.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "link/bytes.h"
#include "link/sink.h"
#include "link/transport.h"

namespace korvato::test {

struct FakeClock : Clock {
  uint32_t now = 0xFFFFF000;  // close to the wrap, on purpose
  uint32_t NowMs() override { return now; }
};

struct FakeTransport : Transport {
  std::vector<Bytes> sent;
  void SendFrame(const uint8_t* d, size_t n) override { sent.emplace_back(d, d + n); }
  void BroadcastFrame(const uint8_t* d, size_t n) override { sent.emplace_back(d, d + n); }
};

struct RecordingSink : LinkSink {
  std::map<std::string, std::string> labels;
  std::vector<std::pair<std::string, std::string>> labelHistory;
  std::vector<std::pair<LogBox, std::string>> logs;
  std::vector<int> progress;

  void SetLabel(std::string_view l, const std::string& t) override {
    labels[std::string(l)] = t;
    labelHistory.emplace_back(l, t);
  }
  void Log(LogBox b, const std::string& t) override { logs.emplace_back(b, t); }
  void Progress(int p) override { progress.push_back(p); }

  std::vector<std::string> LogsOf(LogBox box) const {
    std::vector<std::string> out;
    for (const auto& [b, t] : logs)
      if (b == box) out.push_back(t);
    return out;
  }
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
