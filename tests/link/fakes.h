/*
 * Lets a test run the protocol core with no device and no real time. The core sends into the
 * transport and reports into the sink; the test steps it, turns a recorded request into a reply
 * with AnswerTo, feeds that back and compares what the sink kept. Entries stay in arrival order
 * and nothing clears them, so expectations cover everything since construction.
 */
#pragma once
// Fakes that drive the protocol core: a settable clock, a transport that
// records every frame, and a sink that records every visible effect.
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "link/bytes.h"
#include "link/crc.h"
#include "link/frame.h"
#include "link/link_core.h"
#include "link/sink.h"
#include "link/transport.h"

namespace korvato::test {

// Time stands still until a test changes now, so a time-out can be checked to the millisecond on
// both sides of its limit.
struct FakeClock : Clock {
  uint32_t now = 1000;
  uint32_t NowMs() override { return now; }
};

struct FakeTransport : Transport {
  std::vector<Bytes> sent;
  std::vector<Bytes> broadcast;
  // Copies the bytes, so the record doesn't depend on the caller's buffer after the call.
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
  // Both hold 0xFFFF until the first Measurements event overwrites them.
  uint16_t gpioLive = 0xFFFF, gpioOut = 0xFFFF;

  CapturePtr lastCapture;

  // The held type picks the Record overload at compile time, so each alternative of LinkEvent
  // needs one that accepts it, even an empty one.
  void Event(const LinkEvent& e) override { std::visit([this](const auto& v) { Record(v); }, e); }
  void Completed(const Completion& c) override { completions.push_back(c); }

  void Record(const Measurements& m) {
    measurements.push_back(m);
    gpioLive = m.gpioLive;
    gpioOut = m.gpioOut;
  }
  void Record(const RawAdc& r) { rawAdc.push_back(r); }
  void Record(const PrintLine& p) { printLines.push_back(p.cp936); }
  void Record(const DeviceFound& d) { found.push_back(d.device); }
  void Record(const CalibrationCopy&) { ++calibrations; }
  void Record(const WriteConfirmed& w) { writes.emplace_back(w.function, w.reg, w.value); }
  void Record(const ExceptionReply& x) { exceptions.emplace_back(x.function, x.code); }
  void Record(const CapturePtr& c) {
    ++captures;
    captureDepth = c->depth;
    lastCapture = c;
  }
  void Record(const CaptureProgress&) {}
  void Record(const JobProgress& p) { progress.push_back(p); }
  void Record(const JobStage& s) { stages.push_back(s); }
  void Record(const JobFinished& f) { finished.push_back(f); }

  std::vector<JobStep> Steps() const {
    std::vector<JobStep> out;
    for (const auto& s : stages) out.push_back(s.step);
    return out;
  }
};

// The instrument's answer to a unicast request, as a well-behaved peer gives
// it: a read's registers count 0, 1, 2 …; a write's echo.
inline Bytes AnswerTo(const Bytes& req) {
  // Reads up to req[5], so the request needs at least six bytes and no MAC prefix in front.
  Bytes r{req[0], req[1]};
  if (req[1] == kFnReadRegisters) {
    const uint16_t count = GetU16(&req[4]);
    // The byte count is a single byte: 24 registers give 48, and 127 is the largest count that
    // fits.
    r.push_back(uint8_t(2 * count));
    for (uint16_t i = 0; i < count; ++i) AppendU16(r, i);
  } else {
    // Bytes 2 to 5 are register and value, or start and count for a multiple write, so either
    // answer is eight bytes with its CRC.
    for (size_t i = 2; i < 6; ++i) r.push_back(req[i]);
  }
  AppendCrc(r);
  return r;
}

// The protocol core wired to the fakes.
struct FakeCore {
  FakeClock clock;
  FakeTransport transport;
  RecordingSink sink;
  Mailbox mailbox;
  WorkerSettings settings;
  // Must stay last: members are built in declaration order and this initialiser uses the ones
  // above.
  LinkCore core{transport, clock, sink, mailbox, settings};
};

}  // namespace korvato::test
