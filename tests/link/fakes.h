#pragma once
// Fakes that drive the protocol core: a settable clock, a transport that
// records every frame, and a sink that records every visible effect.
#include <map>
#include <string>
#include <vector>

#include "link/bytes.h"
#include "link/link_core.h"
#include "link/sink.h"
#include "link/transport.h"

namespace korvato::test {

struct FakeClock : Clock {
  uint32_t now = 1000;
  uint32_t NowMs() override { return now; }
};

struct FakeTransport : Transport {
  std::vector<Bytes> sent;
  std::vector<Bytes> broadcast;
  void SendFrame(const uint8_t* d, size_t n) override { sent.emplace_back(d, d + n); }
  void BroadcastFrame(const uint8_t* d, size_t n) override { broadcast.emplace_back(d, d + n); }
};

struct RecordingSink : LinkSink {
  std::map<std::string, std::string> labels;
  std::vector<std::pair<LogBox, std::string>> logs;
  std::vector<std::string> printLines;
  std::vector<std::string> foundLines;
  int captures = 0;
  uint16_t gpioLive = 0xFFFF, gpioOut = 0xFFFF;

  void SetLabel(std::string_view l, const std::string& t) override { labels[std::string(l)] = t; }
  void Log(LogBox b, const std::string& t) override { logs.emplace_back(b, t); }
  void PrintLine(const std::string& t) override { printLines.push_back(t); }
  void GpioIndicators(uint16_t live, uint16_t out) override {
    gpioLive = live;
    gpioOut = out;
  }
  void FoundDeviceAdded(int, const FoundDevice&, const std::string& line) override { foundLines.push_back(line); }
  void CaptureComplete() override { ++captures; }

  std::vector<std::string> LogsOf(LogBox box) const {
    std::vector<std::string> out;
    for (const auto& [b, t] : logs)
      if (b == box) out.push_back(t);
    return out;
  }
};

// The protocol core wired to the fakes.
struct FakeLink {
  FakeClock clock;
  FakeTransport transport;
  RecordingSink sink;
  Mailbox mailbox;
  WorkerSettings settings;
  LinkCore core{transport, clock, sink, mailbox, settings};
};

}  // namespace korvato::test
