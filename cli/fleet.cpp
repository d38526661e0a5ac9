#include "fleet.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>

#include "errors.h"
#include "identity.h"
#include "link/registers.h"
#include "print_hub.h"
#include "session.h"

namespace korvato::cli {
namespace {

std::string Trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// What one target reports: kept for its row of the summary, its lines shown
// led by its address, its bar a row of the board.
class FleetReport : public Report {
 public:
  FleetReport(size_t row, std::string label, StatusBoard& board, bool json)
      : row_(row), label_(std::move(label)), board_(board), json_(json) {}

  bool Json() const override { return json_; }
  // The logs of many targets would bury the board: they go to --json.
  void Line(const std::string& text) override { Show(text); }
  void Log(const std::string& text) override { log_.push_back(text); }
  void Printed(const std::string& text) override {
    log_.push_back(text);
    Show(text);
  }
  void Note(const std::string& text) override { board_.Print("korvato-cli: " + label_ + ": " + text, stderr); }
  void Trace(const std::string& text) override { board_.Print(text, stderr); }
  void Progress(const std::string& what, int percent) override {
    percent = std::clamp(percent, 0, 100);
    if (percent == shown_) return;
    shown_ = percent;
    SetRow(ProgressBar(what, percent));
  }
  void Document(const nlohmann::json& j) override { docs_.push_back(j); }
  const std::vector<std::string>& LogLines() const override { return log_; }

  void SetRow(const std::string& text) { board_.Set(row_, label_ + "  " + text); }
  const std::vector<nlohmann::json>& Documents() const { return docs_; }

 private:
  void Show(const std::string& text) {
    if (!json_) board_.Print(label_ + ": " + text);
  }

  size_t row_;
  std::string label_;
  StatusBoard& board_;
  bool json_;
  int shown_ = -1;
  std::vector<std::string> log_;
  std::vector<nlohmann::json> docs_;
};

struct TargetResult {
  bool ran = false;
  bool ok = false;
  bool usage = false;
  std::string error;
  nlohmann::json details;
  double seconds = 0;
  std::string mac;
};

std::string MacOf(const std::vector<uint16_t>& regs) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02X-%02X-%02X-%02X-%02X-%02X", regs[0] >> 8, regs[0] & 255, regs[1] >> 8,
                regs[1] & 255, regs[2] >> 8, regs[2] & 255);
  return buf;
}

// The MAC of an instrument that just answered, for the summary.
std::string ReadMac(const Connection& c, Report& report) {
  Session s(c, report);
  const auto done = s.Await(
      [&](InstrumentLink::Done d) { return s.link().Submit(Request::Read(NET_MAC, 3), Lane::Mailbox, std::move(d)); });
  return done && done->outcome == Outcome::Answered && done->registers.size() == 3 ? MacOf(done->registers)
                                                                                   : std::string();
}

void RunOne(const Target& t, const Task& task, FleetReport& report, TargetResult& o) {
  QElapsedTimer clock;
  clock.start();
  o.ran = true;
  o.mac = t.mac;
  report.SetRow("…");
  try {
    task(t.connection, report);
    o.ok = true;
  } catch (const UsageError& e) {
    o.usage = true;
    o.error = e.what();
  } catch (const Failure& e) {
    o.error = e.what();
    o.details = e.details;
  } catch (const std::exception& e) {
    o.error = e.what();
  }
  o.seconds = double(clock.elapsed()) / 1000.0;
  if (o.ok && o.mac.empty() && !Interrupted()) o.mac = ReadMac(t.connection, report);
  char secs[32];
  std::snprintf(secs, sizeof secs, "%.3f s", o.seconds);
  report.SetRow(o.ok ? std::string("ok  ") + secs : "failed: " + o.error);
  if (!o.ok) report.Note(o.error);
}

uint64_t BytesOf(const TargetResult& o, const std::vector<nlohmann::json>& docs) {
  for (auto it = docs.rbegin(); it != docs.rend(); ++it)
    if (it->contains("bytes") && (*it)["bytes"].is_number()) return (*it)["bytes"].get<uint64_t>();
  if (o.details.contains("bytes") && o.details["bytes"].is_number()) return o.details["bytes"].get<uint64_t>();
  return 0;
}

}  // namespace

bool FleetAsked(const ConnectionOptions& o) { return o.udp.size() > 1 || !o.targetsFile.empty() || o.allFound; }

std::vector<Connection> ParseTargets(const std::string& text, const std::string& path, const Connection& base) {
  std::vector<Connection> out;
  size_t at = 0;
  for (int line = 1; at <= text.size(); ++line) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string entry = text.substr(at, end - at);
    at = end + 1;
    if (const size_t hash = entry.find('#'); hash != std::string::npos) entry.resize(hash);
    entry = Trimmed(entry);
    if (entry.empty()) continue;
    Connection c = base;
    ParseUdpAddress(entry, path + ":" + std::to_string(line), c.host, c.port);
    if (c.host.empty()) throw UsageError(path + ":" + std::to_string(line) + ": '" + entry + "' names no address");
    out.push_back(c);
  }
  return out;
}

std::vector<Target> FleetTargets(const ConnectionOptions& o, Output& out) {
  if (!o.serial.empty())
    throw UsageError("several instruments are reached over UDP; over USB, upgrade --batch takes one after the other");
  ConnectionOptions one = o;
  one.udp.clear();
  const Connection base = ResolveConnection(one, false);
  std::vector<Target> targets;
  auto add = [&](Connection c, const std::string& mac = {}) {
    for (Target& t : targets)
      if (t.connection.host == c.host && t.connection.port == c.port) {
        if (t.mac.empty()) t.mac = mac;
        return;
      }
    c.tag = c.host;
    targets.push_back({c, mac});
  };
  for (const std::string& u : o.udp) {
    Connection c = base;
    ParseUdpAddress(u, "--udp", c.host, c.port);
    if (c.host.empty() && !o.allFound) throw UsageError("--udp " + u + " names no address");
    if (!c.host.empty()) add(c);
  }
  if (!o.targetsFile.empty()) {
    QFile f(QString::fromStdString(o.targetsFile));
    if (!f.open(QIODevice::ReadOnly)) throw UsageError("cannot read the targets file " + o.targetsFile);
    for (const Connection& c : ParseTargets(f.readAll().toStdString(), o.targetsFile, base)) add(c);
  }
  if (o.allFound) {
    // The search goes where a single --udp's would: its port, and its
    // address when that is a loopback one.
    ConnectionOptions s = one;
    if (!o.udp.empty()) s.udp = {o.udp.front()};
    const Connection search = ResolveConnection(s, false);
    Session session(search, out);
    std::vector<Identity> found;
    QObject ctx;
    Subscribe<DeviceFound>(&session.link(), &ctx, [&](const DeviceFound& f) {
      found.push_back(
          ParseIdentity(QByteArray(reinterpret_cast<const char*>(f.device.raw.data()), qsizetype(f.device.raw.size()))));
    });
    session.link().PostSearch();
    session.WaitFor([] { return Interrupted(); }, std::max(search.timeoutMs, 100));
    session.Drain();
    if (found.empty())
      throw Failure("no instrument answered the search on " + search.broadcast + ":" + std::to_string(search.port));
    for (const Identity& id : found) {
      Connection c = base;
      c.host = id.ip;
      c.port = id.localPort ? uint16_t(id.localPort) : search.port;
      add(c, id.mac);
    }
  }
  if (targets.empty()) throw UsageError("the targets file names no instrument");
  return targets;
}

int RunFleet(const std::vector<Target>& targets, const Task& task, int parallel, Output& out) {
  const size_t n = targets.size();
  const size_t links = std::min<size_t>(parallel > 0 ? size_t(parallel) : n, kMaxLinks);
  size_t width = 0;
  for (const Target& t : targets) width = std::max(width, t.connection.Describe().size());
  std::vector<std::unique_ptr<FleetReport>> reports;
  for (size_t i = 0; i < n; ++i) {
    std::string label = targets[i].connection.Describe();
    label.resize(width, ' ');
    reports.push_back(std::make_unique<FleetReport>(i, label, out.Board(), out.Json()));
  }
  std::vector<TargetResult> outcomes(n);
  bool loopback = true;
  for (const Target& t : targets) loopback = loopback && t.connection.host.rfind("127.", 0) == 0;
  PrintHub hub(loopback);

  // Each target's link in a thread of its own, `links` at a time.
  QEventLoop loop;
  std::deque<size_t> waiting;
  for (size_t i = 0; i < n; ++i) waiting.push_back(i);
  size_t running = 0;
  std::function<void()> startNext = [&] {
    while (running < links && !waiting.empty() && !Interrupted()) {
      const size_t i = waiting.front();
      waiting.pop_front();
      QThread* thread = QThread::create(
          [&targets, &task, &reports, &outcomes, i] { RunOne(targets[i], task, *reports[i], outcomes[i]); });
      QObject::connect(thread, &QThread::finished, &loop, [&, thread] {
        thread->deleteLater();
        --running;
        startNext();
        if (running == 0) loop.quit();
      });
      ++running;
      thread->start();
    }
  };
  startNext();
  if (running) loop.exec();
  out.Board().Close();

  bool allOk = true, usage = false;
  nlohmann::json rows = nlohmann::json::array();
  std::string table;
  char head[160];
  std::snprintf(head, sizeof head, "%-*s  %-17s  %-7s  %8s  %10s", int(width), "target", "MAC", "result", "seconds",
                "bytes");
  table = head;
  for (size_t i = 0; i < n; ++i) {
    const TargetResult& o = outcomes[i];
    const Connection& c = targets[i].connection;
    const std::string result = !o.ran ? "not run" : o.ok ? "ok" : "failed";
    allOk = allOk && o.ok;
    usage = usage || o.usage;
    const uint64_t bytes = BytesOf(o, reports[i]->Documents());
    char row[200];
    std::snprintf(row, sizeof row, "%-*s  %-17s  %-7s  %8.3f  %10llu", int(width), c.Describe().c_str(),
                  o.mac.empty() ? "-" : o.mac.c_str(), result.c_str(), o.seconds,
                  static_cast<unsigned long long>(bytes));
    table += "\n" + std::string(row) + (o.error.empty() ? "" : "  " + o.error);
    nlohmann::json j{{"target", c.Describe()}, {"ip", c.host},         {"port", c.port}, {"mac", o.mac}, {"ok", o.ok},
                     {"result", result},       {"seconds", o.seconds}, {"bytes", bytes}};
    const auto& docs = reports[i]->Documents();
    if (docs.size() == 1) j["reply"] = docs.front();
    if (docs.size() > 1) j["replies"] = docs;
    if (!o.error.empty()) j["error"] = o.error;
    for (const auto& [key, value] : o.details.items())
      if (!j.contains(key)) j[key] = value;
    j["log"] = reports[i]->LogLines();
    rows.push_back(j);
  }
  out.Line(table);
  out.Document({{"ok", allOk}, {"targets", rows}});
  if (usage) return kExitUsage;
  return allOk ? kExitOk : kExitFailed;
}

}  // namespace korvato::cli
