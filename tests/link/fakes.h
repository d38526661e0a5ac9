#pragma once
// Fakes that drive the protocol core: a settable clock, a transport that
// records every frame, and a sink that records every visible effect.
#include <string>
#include <tuple>
#include <vector>

#include "link/bytes.h"
#include "link/crc.h"
#include "link/frame.h"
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
  std::vector<Measurements> measurements;
  std::vector<RawAdc> rawAdc;
  std::vector<std::string> printLines;
  std::vector<FoundDevice> found;
  std::vector<std::tuple<uint8_t, uint16_t, uint16_t>> writes;  // function, register, value
  std::vector<std::pair<uint8_t, uint8_t>> exceptions;          // function, code
  std::vector<JobProgress> progress;
  std::vector<JobStage> stages;
  std::vector<JobFinished> finished;
  std::vector<Completion> completions;
  int captures = 0;
  uint32_t captureDepth = 0;
  int calibrations = 0;
  uint16_t gpioLive = 0xFFFF, gpioOut = 0xFFFF;

  void MeasurementsDecoded(const Measurements& m) override { measurements.push_back(m); }
  void RawAdcDecoded(const RawAdc& r) override { rawAdc.push_back(r); }
  void PrintLine(const std::string& t) override { printLines.push_back(t); }
  void GpioWords(uint16_t live, uint16_t out) override {
    gpioLive = live;
    gpioOut = out;
  }
  void DeviceFound(int, const FoundDevice& d) override { found.push_back(d); }
  void CalibrationReceived(const CalibrationCopy&) override { ++calibrations; }
  void WriteConfirmed(uint8_t f, uint16_t r, uint16_t v) override { writes.emplace_back(f, r, v); }
  void ExceptionReply(uint8_t f, uint8_t c) override { exceptions.emplace_back(f, c); }
  void CaptureComplete(const InstrumentState&, uint32_t depth) override {
    ++captures;
    captureDepth = depth;
  }
  void Progress(const JobProgress& p) override { progress.push_back(p); }
  void Stage(const JobStage& s) override { stages.push_back(s); }
  void Finished(const JobFinished& f) override { finished.push_back(f); }
  void Completed(const Completion& c) override { completions.push_back(c); }

  std::vector<JobStep> Steps() const {
    std::vector<JobStep> out;
    for (const auto& s : stages) out.push_back(s.step);
    return out;
  }
};

// The instrument's answer to a unicast request, as a well-behaved peer gives
// it: a read's registers count 0, 1, 2 …; a write's echo.
inline Bytes AnswerTo(const Bytes& req) {
  Bytes r{req[0], req[1]};
  if (req[1] == kFnReadRegisters) {
    const uint16_t count = GetU16(&req[4]);
    r.push_back(uint8_t(2 * count));
    for (uint16_t i = 0; i < count; ++i) AppendU16(r, i);
  } else {
    for (size_t i = 2; i < 6; ++i) r.push_back(req[i]);
  }
  AppendCrc(r);
  return r;
}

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
