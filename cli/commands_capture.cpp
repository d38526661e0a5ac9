// capture: the acquisition block, one automatic cycle of page reads, and the
// samples as CSV.
#include <QElapsedTimer>
#include <cstdio>
#include <memory>

#include "capture_setup.h"
#include "commands.h"
#include "errors.h"
#include "link/limits.h"
#include "link/registers.h"
#include "panels/model/capture_csv.h"
#include "session.h"

namespace korvato::cli {
namespace {

struct CaptureArgs {
  std::string rate = "1M", depth = "1K", channels = "1,2", trigger, range1 = "0", range2 = "0", out;
};

// A coarse bar from the worker's place in the cycle: the CH1 pages are the
// first half, the CH2 pages the second.
int cyclePercent(uint32_t state) {
  if (state >= 103 && state <= 104) return 25;
  if (state >= 105 && state <= 107) return 75;
  if (state == 108 || state >= 400) return 100;
  return 0;
}

void writeCsv(const std::string& path, const CaptureSetup& s, const std::vector<float>& samples) {
  const std::span<const float> all(samples);
  const auto channel = [&](bool on, size_t first) {
    if (!on) return std::span<const float>();
    if (first + s.samples() > all.size())
      throw Failure("the capture holds " + std::to_string(all.size()) + " samples, fewer than the depth asked");
    return all.subspan(first, s.samples());
  };
  QString error;
  if (!WriteCaptureCsv(QString::fromStdString(path), s.rateHz(), channel(s.ch1, 0), channel(s.ch2, kChannelSamples),
                       &error))
    throw Failure("cannot write " + path + ": " + error.toStdString());
}

void runCapture(const CommandSet& set, const CaptureArgs& a, Output& out) {
  CaptureSetup s;
  s.rateIndex = parseRate(a.rate);
  s.depthIndex = parseDepth(a.depth);
  s.gain[0] = parseRange(a.range1);
  s.gain[1] = parseRange(a.range2);
  parseChannels(a.channels, s);
  if (!a.trigger.empty()) parseTrigger(a.trigger, s);
  const Connection c = resolveConnection(set.connection);
  Session session(c);
  auto& tcp = session.tcp();

  QElapsedTimer t;
  t.start();
  // The start must be acknowledged before the cycle begins: a late echo
  // could pass for the reply to the capture request and shift every page.
  const auto block = s.acquisitionBlock();
  if (!session.sendNowAndWait([block](RequestSender& r) { r.SendWriteRegisters(DSO_MODE, 16, block.data()); },
                              c.timeoutMs))
    throw Failure(session.noReply(c.timeoutMs));

  std::shared_ptr<const std::vector<float>> samples;
  QObject ctx;
  QObject::connect(&tcp, &TFormTcp::captureReady, &ctx, [&samples](std::shared_ptr<const std::vector<float>> s) {
    if (!samples) samples = std::move(s);
  });
  const int failuresBefore = tcp.failureCount();
  tcp.SetDepthIndex(s.depthIndex);
  tcp.SetAutoReadWave(true);
  // A page lost on the way makes the worker start the cycle again; a capture
  // request without a reply counts as a failure and ends the command.
  const int pages = int(s.samples() / 256) * 2;
  const int limitMs = 10000 + pages * c.timeoutMs;
  const bool done = session.waitFor(
      [&] {
        out.progress("capture", cyclePercent(tcp.workerState()));
        return samples || tcp.failureCount() > failuresBefore || interrupted() || session.linkLost();
      },
      limitMs);
  tcp.SetAutoReadWave(false);
  tcp.CaptureTaken();
  session.waitFor([&] { return tcp.workerState() == 0 || tcp.workerState() == 100; }, 2000);
  if (!samples) {
    session.throwIfLinkLost();
    if (interrupted()) throw Failure("interrupted");
    if (!done) throw Failure("the capture did not complete within " + std::to_string(limitMs) + " ms");
    throw Failure("capture request: " + session.noReply(1001));
  }
  out.progress("capture", 100);
  out.endProgress();
  writeCsv(a.out, s, *samples);
  const qint64 ms = t.elapsed();

  nlohmann::json j{{"ok", true}, {"out", a.out}, {"samples", s.samples()}, {"rate_hz", s.rateHz()}, {"ms", ms}};
  std::string line = "captured " + std::to_string(s.samples()) + " samples at " + a.rate + " in " + std::to_string(ms) +
                     " ms into " + a.out;
  for (int ch = 0; ch < 2; ++ch) {
    if (!(ch == 0 ? s.ch1 : s.ch2)) continue;
    const float* first = samples->data() + ch * kChannelSamples;
    const auto [lo, hi] = std::minmax_element(first, first + s.samples());
    char buf[96];
    std::snprintf(buf, sizeof buf, "; CH%d %.3f … %.3f V", ch + 1, double(*lo), double(*hi));
    line += buf;
    j["ch" + std::to_string(ch + 1)] = {{"min", jsonNumber(*lo)}, {"max", jsonNumber(*hi)}};
  }
  out.line(line);
  out.document(j);
}

}  // namespace

void addCaptureCommand(CLI::App& app, CommandSet& set) {
  auto a = std::make_shared<CaptureArgs>();
  auto* c = app.add_subcommand("capture", "one capture of CH1 and CH2 into a CSV of time, CH1, CH2");
  c->add_option("--rate", a->rate, "sample rate: 100 … 5M")->capture_default_str();
  c->add_option("--depth", a->depth, "samples a channel: 1K … 128K")->capture_default_str();
  c->add_option("--ch", a->channels, "channels: 1, 2 or 1,2")->capture_default_str();
  c->add_option("--trigger", a->trigger,
                "ch1|ch2, rising|falling, auto|normal|single, level=0…65535, pos=0…100 (comma separated)");
  c->add_option("--range1", a->range1, "CH1 range: 13.8V … 100mV or 0 … 7")->capture_default_str();
  c->add_option("--range2", a->range2, "CH2 range")->capture_default_str();
  c->add_option("--out", a->out, "CSV file")->required();
  runs(c, set, a, runCapture);
}

}  // namespace korvato::cli
