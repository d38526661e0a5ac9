#pragma once
// Drives the protocol core and the transfer jobs against the in-process
// instrument with a fake clock: every frame the worker sends is answered (or
// not) before the next step; the clock moves 1 ms a step.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fake_instrument.h"
#include "link/link_core.h"
#include "test_platform.h"
#include "transfer/transfer_jobs.h"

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

struct JobFixture : ::testing::Test {
  FakeClock clock;
  FakeTransport transport;
  RecordingSink sink;
  Mailbox mailbox;
  WorkerSettings settings;
  LinkCore core{transport, clock, sink, mailbox, settings};
  MemoryFiles files;
  CountingSerial serial;
  GbkCodec codec;
  TransferJobs jobs{files, serial, codec};
  FakeInstrument peer;
  size_t answered = 0;

  JobFixture() { jobs.Attach(core.worker); }

  void Step() {
    core.worker.WorkerStateStep();
    for (; answered < transport.sent.size(); ++answered)
      if (auto reply = peer.Answer(transport.sent[answered])) core.receive.OnReceived(reply->data(), reply->size());
    ++clock.now;
  }

  // Steps until the worker is idle again; the first step takes a posted command.
  void RunJob(int maxSteps = 10'000'000) {
    Step();
    for (int i = 0; i < maxSteps && core.worker.state() != kIdle; ++i) Step();
    ASSERT_EQ(core.worker.state(), kIdle) << "job did not end";
  }

  void Post(uint32_t command, std::shared_ptr<const JobPayload> payload) {
    MailboxCommand c;
    c.command = command;
    c.payload = std::move(payload);
    mailbox.Post(c);
  }

  // Frames sent with a given function code.
  std::vector<Bytes> Sent(uint8_t function) const {
    std::vector<Bytes> out;
    for (const auto& f : transport.sent)
      if (f[1] == function) out.push_back(f);
    return out;
  }
};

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
