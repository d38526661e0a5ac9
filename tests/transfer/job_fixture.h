#pragma once
// Drives the protocol core and the transfer jobs against the in-process
// instrument with a fake clock: every frame the worker sends is answered (or
// not) before the next step; the clock moves 1 ms a step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_instrument.h"
#include "link/link_core.h"
#include "recording.h"
#include "test_platform.h"
#include "transfer/transfer_jobs.h"

namespace korvato::test {

struct JobFixture : ::testing::Test {
  FakeClock clock;
  FakeTransport transport;
  JobSink sink;
  Mailbox mailbox;
  WorkerSettings settings;
  LinkCore core{transport, clock, sink, mailbox, settings};
  MemoryFiles files;
  CountingSerial serial;
  GbkCodec codec;
  TransferJobs jobs{files, serial, codec};
  FakeInstrument peer;
  size_t answered = 0;

  JobFixture() {
    clock.now = 0xFFFFF000;  // the jobs' waits cross the wrap of the tick count
    jobs.Attach(core.worker);
  }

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

}  // namespace korvato::test
