// capture: the acquisition block, one automatic cycle of page reads, and the
// samples as a sigrok session or CSV.
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "capture_cycle.h"
#include "capture_decode.h"
#include "capture_analysis.h"
#include "capture_setup.h"
#include "commands.h"
#include "errors.h"
#include "link/limits.h"
#include "link/registers.h"
#include "capture_file.h"
#include "session.h"

namespace korvato::cli {
namespace {

// Turns the capture options into a checked setup, runs one acquisition cycle on an instrument and
// passes the samples to a file, the decoders and the analysis. AddCaptureCommand binds the options
// to a shared argument struct. PrepareCapture parses that struct into a CaptureSetup and returns a
// task, which hands its copies to RunCapture once a connection exists. The same setup steers the
// cycle and later decides which channels and how many samples the summary covers.
struct CaptureArgs {
  std::string rate = "1M", depth, samples, time, channels = "1,2", trigger, range1 = "0", range2 = "0", out, format;
  std::vector<std::string> decode;
  AnalysisArgs analysis;
};

void RunCapture(const Connection& c, const CaptureSetup& s, const std::optional<CaptureFile>& file,
                const std::string& rate, const std::vector<decode::DecodeSpec>& decoders, const AnalysisArgs& analysis,
                Report& out);

Task PrepareCapture(const CaptureArgs& a, Report& report) {
  CaptureSetup s;
  s.acquisition.rateIndex = ParseRate(a.rate);
  // Each option given counts as 1, so --depth together with --time makes 2 and is refused. With
  // none given the sum is 0 and the setup keeps its default depth.
  if (int(!a.depth.empty()) + int(!a.samples.empty()) + int(!a.time.empty()) > 1)
    throw UsageError("give one of --depth, --samples and --time");
  if (!a.depth.empty()) s.acquisition.depthIndex = ParseDepth(a.depth);
  if (!a.samples.empty()) ParseSamples(a.samples, s);
  // The rate must already be in the setup, because ParseTime gets it from nowhere else: 2ms at 1M
  // is 2000 samples, at 100 far less than one.
  if (!a.time.empty()) ParseTime(a.time, s);
  s.acquisition.gain[0] = ParseRange(a.range1);
  s.acquisition.gain[1] = ParseRange(a.range2);
  ParseChannels(a.channels, s);
  if (!a.trigger.empty()) ParseTrigger(a.trigger, s);
  // Samples that nothing consumes are refused here, before an instrument spends a cycle on them.
  if (a.out.empty() && !a.analysis.Any() && a.decode.empty())
    throw UsageError("give --out, --measure, --spectrum or --decode");
  std::optional<CaptureFile> file;
  if (!a.out.empty()) file = CaptureFileFor(a.out, a.format);
  // Samples and the JSON document would both go to stdout and mix there.
  if (file && file->toStdout && report.Json())
    throw UsageError("--out - writes the samples to stdout: no room for --json");
  auto decoders = PrepareDecoders(a.decode, s);
  // The task runs after this function has returned, so it holds everything by value. The rate
  // stays as the user's text because the summary line repeats it.
  return [s, file, rate = a.rate, decoders, analysis = a.analysis](const Connection& c, Report& out) {
    RunCapture(c, s, file, rate, decoders, analysis, out);
  };
}

void RunCapture(const Connection& c, const CaptureSetup& s, const std::optional<CaptureFile>& file,
                const std::string& rate, const std::vector<decode::DecodeSpec>& decoders, const AnalysisArgs& analysis,
                Report& out) {
  Session session(c, out);
  QElapsedTimer t;
  t.start();
  const CapturePtr samples = RunCaptureCycle(session, s, out);
  out.Progress("capture", 100);
  // The analysis reads the very samples the file holds.
  const Waveform kept = CaptureWaveform(s, *samples);
  if (file) WriteCapture(*file, kept);
  // The time covers the cycle, the conversion and the file, but neither the opening of the session
  // nor the decoding and analysis below.
  const qint64 ms = t.elapsed();

  nlohmann::json j{{"ok", true}, {"samples", s.Samples()}, {"rate_hz", s.RateHz()}, {"ms", ms}};
  if (file) j["out"] = file->path;
  std::string line = "captured " + std::to_string(s.Samples()) + " samples at " + rate + " in " + std::to_string(ms) +
                     " ms" + (file ? " into " + file->ShownPath() : "");
  for (int ch = 0; ch < 2; ++ch) {
    // A channel that was not selected gets neither a summary nor a JSON key.
    if (!(ch == 0 ? s.acquisition.ch1 : s.acquisition.ch2)) continue;
    const auto& channel = ch == 0 ? samples->ch1 : samples->ch2;
    // minmax_element on an empty range returns its end, which must not be dereferenced below.
    if (channel.empty()) continue;
    // Only the samples to keep count: with 2048 values in the channel and s.Samples() at 1500, the
    // last 548 are left out of the extremes.
    const auto [lo, hi] =
        std::minmax_element(channel.begin(), channel.begin() + std::min<size_t>(channel.size(), s.Samples()));
    char buf[96];
    std::snprintf(buf, sizeof buf, "; CH%d %.3f … %.3f V", ch + 1, double(*lo), double(*hi));
    line += buf;
    j["ch" + std::to_string(ch + 1)] = {{"min", JsonNumber(*lo)}, {"max", JsonNumber(*hi)}};
  }
  // With the samples on stdout the summary is a remark on stderr.
  if (file && file->toStdout)
    out.Note(line);
  else
    out.Line(line);
  ReportDecoded(decoders, s, *samples, j, out, file && file->toStdout);
  ReportAnalysis(analysis, kept, out, j);
  // The document goes out last, after the decoders and the analysis were both handed j.
  out.Document(j);
}

}  // namespace

void AddCaptureCommand(CLI::App& app, CommandSet& set) {
  // CLI11 fills these fields during parsing, after this function has returned; the callback set by
  // Runs shares the ownership and keeps them alive.
  auto a = std::make_shared<CaptureArgs>();
  auto* c = app.add_subcommand("capture", "one capture of CH1 and CH2 into a sigrok session (.sr) or a CSV");
  c->add_option("--rate", a->rate, "sample rate: 100 … 5M")->capture_default_str();
  c->add_option("--depth", a->depth, "samples a channel: 1K … 128K (default 1K)");
  c->add_option("--samples", a->samples, "samples a channel to keep: 1 … 128K (the depth that holds them)");
  c->add_option("--time", a->time, "time to keep at the rate: 500us, 2ms, 1.5s … (the depth that holds it)");
  c->add_option("--ch", a->channels, "channels: 1, 2 or 1,2")->capture_default_str();
  c->add_option("--trigger", a->trigger,
                "ch1|ch2, rising|falling, auto|normal|single, level=0…65535, pos=0…100 (comma separated)");
  c->add_option("--range1", a->range1, "CH1 range: 13.8V … 100mV or 0 … 7")->capture_default_str();
  c->add_option("--range2", a->range2, "CH2 range")->capture_default_str();
  c->add_option("--out", a->out, "F.sr (sigrok session) or F.csv (time_s, CH1_V, CH2_V); - for stdout");
  c->add_option("--format", a->format, "sr or csv: the format whatever the extension (needed with --out -)");
  AddDecodeOption(*c, a->decode);
  AddAnalysisOptions(c, a->analysis);
  Runs(c, set, a, PrepareCapture);
}

}  // namespace korvato::cli
