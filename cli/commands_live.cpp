// measure and search: the live readings and the instruments on the network,
// through the communication host.
#include <QElapsedTimer>
#include <cstdio>
#include <memory>

#include "commands.h"
#include "errors.h"
#include "identity.h"
#include "link/registers.h"
#include "session.h"

namespace korvato::cli {
namespace {

// Takes live readings from an instrument and searches the network for instruments. ReadOnce
// requests two blocks and gathers the values their replies publish into one Reading; Measure calls
// it once or in a paced loop and prints the result as a line and as JSON. Either half of a Reading
// may be empty after an interrupt, so Interrupted() has to be checked before the formatting
// functions see it. The search opens its own session, posts one request and collects replies until
// its time is up.
struct Reading {
  std::optional<Measurements> values;
  std::optional<RawAdc> adc;
};

// The measurement block and then the raw block, in order.
Reading ReadOnce(Session& s) {
  Reading r;
  auto& tcp = s.link();
  // The handlers below write into r by reference. ctx is declared after r and is therefore
  // destroyed first.
  QObject ctx;
  Subscribe<Measurements>(&tcp, &ctx, [&](const Measurements& m) { r.values = m; });
  Subscribe<RawAdc>(&tcp, &ctx, [&](const RawAdc& a) { r.adc = a; });
  // Both subscriptions stand before the requests go out, so that no reply can arrive unheard.
  const auto done = s.AwaitInOrder({Request::Read(kMeasurementBlock), Request::Read(kRawAdcBlock)});
  // Checked before the single outcomes, so a lost link is reported as such and not as a failed
  // reading.
  s.ThrowIfLinkLost();
  for (const Completion& c : done)
    if (c.outcome != Outcome::Answered) throw Failure("the live readings: " + s.FailureText(c));
  if (done.size() < 2) return r;  // interrupted
  // A reply of the wrong size answers the request but holds no readings.
  if (!r.values || !r.adc) throw Failure("the instrument's readings came back malformed");
  return r;
}

// Both halves must be present: they are dereferenced without a check, here and in ReadingJson.
std::string ReadingLine(const Reading& r) {
  const Measurements& v = *r.values;
  const RawAdc& a = *r.adc;
  char buf[400];
  std::snprintf(buf, sizeof buf,
                "CH1 %.3f V  CH2 %.3f V  LOAD %.2f V %.2f mA  TVCC %.3f V %.3f mA  NTC %.3f KΩ %.2f ℃  "
                "GPIO in 0x%03X out 0x%03X  ADC %.1f %.1f %.1f %.1f %.1f %.1f %.1f",
                v.ch1Volt, v.ch2Volt, v.loadVolt, v.loadCurr, v.tvccVolt, v.tvccCurr, v.ntcRes, v.ntcTemp, v.gpioLive,
                v.gpioOut, a.ch1, a.ch2, a.loadVolt, a.loadCurr, a.tvccVolt, a.tvccCurr, a.ntc);
  return buf;
}

nlohmann::json ReadingJson(const Reading& r) {
  const Measurements& v = *r.values;
  const RawAdc& a = *r.adc;
  // Carries its own "ok", as under --watch each reading is a document by itself.
  return {{"ok", true},
          {"ch1_v", JsonNumber(v.ch1Volt)},
          {"ch2_v", JsonNumber(v.ch2Volt)},
          {"load_v", JsonNumber(v.loadVolt)},
          {"load_ma", JsonNumber(v.loadCurr)},
          {"tvcc_v", JsonNumber(v.tvccVolt)},
          {"tvcc_ma", JsonNumber(v.tvccCurr)},
          {"ntc_kohm", JsonNumber(v.ntcRes)},
          {"ntc_c", JsonNumber(v.ntcTemp)},
          {"gpio_live", v.gpioLive},
          {"gpio_out", v.gpioOut},
          {"adc",
           {{"ch1", JsonNumber(a.ch1)},
            {"ch2", JsonNumber(a.ch2)},
            {"load_v", JsonNumber(a.loadVolt)},
            {"load_ma", JsonNumber(a.loadCurr)},
            {"tvcc_v", JsonNumber(a.tvccVolt)},
            {"tvcc_ma", JsonNumber(a.tvccCurr)},
            {"ntc", JsonNumber(a.ntc)}}}};
}

// A count of 0 means no limit with --watch, but a single reading without it.
struct MeasureArgs {
  bool watch = false;
  int count = 0;
};

// One reading, or with --watch or --count one a second: a missed reading is
// counted and the polling goes on; the count ends the output.
void Measure(const Connection& c, int lines, Report& out) {
  Session s(c, out);
  int readings = 0, missed = 0;
  std::string lastMiss;
  for (int n = 0; lines == 0 || n < lines; ++n) {
    QElapsedTimer t;
    t.start();
    try {
      const Reading r = ReadOnce(s);
      // An interrupted ReadOnce may return with a half missing, which ReadingLine must not get.
      if (Interrupted()) break;
      ++readings;
      out.Line(ReadingLine(r));
      out.Document(ReadingJson(r));
    } catch (const Failure& e) {
      // A single reading has no next try, and after a lost link no further one can succeed, so
      // both end the command. Other failures only count as missed.
      if (lines == 1 || s.LinkLost()) throw;
      ++missed;
      lastMiss = e.what();
      out.Note("missed a reading: " + lastMiss);
    }
    // No wait follows the last reading: --count 3 pauses twice, not three times.
    if (lines != 0 && n + 1 >= lines) break;
    // One line a second, counted from the start of the last reading.
    s.WaitFor([] { return Interrupted(); }, int(std::max<qint64>(0, 1000 - t.elapsed())));
    if (Interrupted()) break;
  }
  // A single reading has already written its document and needs no totals.
  if (lines == 1) return;
  out.Note(std::to_string(readings) + " readings, " + std::to_string(missed) + " missed");
  // Some missed readings still make a successful run; it fails only when there were misses and not
  // one reading. An interrupt before the first reading has neither and ends with ok.
  if (readings == 0 && missed > 0) throw Failure("no reading arrived: " + lastMiss);
  out.Document({{"ok", true}, {"readings", readings}, {"missed", missed}});
}

Task PrepareMeasure(const MeasureArgs& a, Report&) {
  if (a.count < 0) throw UsageError("--count: 0 (for ever) or more");
  // Without options one line is asked for. --watch alone passes on 0, which Measure takes as
  // endless, and --count 5 gives five lines with or without --watch.
  if (a.count == 0 && !a.watch) return [](const Connection& c, Report& out) { Measure(c, 1, out); };
  return [lines = a.count](const Connection& c, Report& out) { Measure(c, lines, out); };
}

// Search has no options of its own; Runs still needs an argument type.
struct SearchArgs {};

Task PrepareSearch(const SearchArgs&, Report&) {
  return [](const Connection& c, Report& out) {
    // Checked in the task and not in the preparation, because the connection is first seen here.
    if (c.serial)
      throw UsageError("search goes over the network: give --udp [HOST][:PORT] and --broadcast, not --serial");
    Session s(c, out);
    nlohmann::json found = nlohmann::json::array();
    QObject ctx;
    // Subscribed before the search is posted, so that an early reply is not lost.
    Subscribe<DeviceFound>(&s.link(), &ctx, [&](const DeviceFound& f) {
      const Identity id =
          ParseIdentity(QByteArray(reinterpret_cast<const char*>(f.device.raw.data()), qsizetype(f.device.raw.size())));
      out.Line(IdentityLine(id));
      found.push_back(IdentityJson(id));
    });
    s.link().PostSearch();
    // The worker's window is 100 ms; replies that come later are still read
    // as long as no other request went out, so wait the whole time-out.
    s.WaitFor([] { return Interrupted(); }, std::max(c.timeoutMs, 100));
    s.Drain();
    // An empty result is a failure, not an empty list. The message names the time really waited: a
    // time-out of 50 ms is raised to 100.
    if (found.empty())
      throw Failure("no instrument answered the search on " + c.broadcast + ":" + std::to_string(c.port) + " within " +
                    std::to_string(std::max(c.timeoutMs, 100)) + " ms");
    out.Document({{"ok", true}, {"instruments", found}});
  };
}

}  // namespace

void AddLiveCommands(CLI::App& app, CommandSet& set) {
  auto measure = std::make_shared<MeasureArgs>();
  auto* m = app.add_subcommand("measure", "one line of the live readings (or one a second with --watch)");
  m->add_flag("--watch", measure->watch, "a line a second until interrupted (or --count lines)");
  m->add_option("--count", measure->count, "this many lines, one a second (with --watch 0: never stop)");
  Runs(m, set, measure, PrepareMeasure, {.fleet = true});

  auto* s = app.add_subcommand("search", "the instruments that answer a search, one line each");
  // Search needs no instrument named, since finding them is its purpose.
  Runs(s, set, std::make_shared<SearchArgs>(), PrepareSearch, {.needInstrument = false});
}

}  // namespace korvato::cli
