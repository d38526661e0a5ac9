// lua: a command line or a Lua file run on the instrument, and what it
// prints, until the instrument says the run has ended.
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <memory>

#include "base/cp936.h"
#include "comm/print_listener.h"
#include "commands.h"
#include "errors.h"
#include "link/limits.h"
#include "link/sink.h"
#include "lua/console_output.h"
#include "lua_run_end.h"
#include "print_hub.h"
#include "session.h"

namespace korvato::cli {
namespace {

constexpr qint64 kMaxLuaImage = 65536;  // the Lua transfer image

struct LuaArgs {
  std::string code, file;
  bool store = false;
  int listen = kPrintPort;
  int idleMs = 10000;
};

// The print port, with the console's appender turning datagrams into lines;
// the marker line ends the run and is not shown. In a fleet the port is the
// fleet's, shared by every target.
class PrintedLines {
 public:
  PrintedLines(const Connection& c, int port, const RunEndMarker& marker, Report& out) : marker_(marker), out_(out) {
    const QHostAddress instrument(QString::fromStdString(c.host));
    QString error;
    if (PrintHub* hub = PrintHub::Current()) {
      if (!hub->Listen(quint16(port), &error)) Fail(port, error);
      QObject::connect(hub, &PrintHub::Printed, &ctx_,
                       [this, from = instrument.toIPv4Address()](quint32 ipv4, const QByteArray& bytes) {
                         if (ipv4 == from) Take(bytes);
                       });
      QObject::connect(hub, &PrintHub::Lost, &ctx_, [this](quint64 count) {
        out_.Printed("… " + std::to_string(count) + " datagrams lost on the fleet's print port");
      });
    } else {
      listener_ = std::make_unique<PrintListener>();
      if (!listener_->Listen(instrument, quint16(port)))
        Fail(port, listener_->ErrorString() + (listener_->Error() == QAbstractSocket::SocketAccessError && port < 1024
                                                   ? QStringLiteral("; ") + PrintRelay::PrivilegeAdvice()
                                                   : QString()));
      QObject::connect(listener_.get(), &PrintListener::printed, &ctx_, [this](const QByteArray& b) { Take(b); });
      // Before the print that follows the gap, so the line stands where they were lost.
      QObject::connect(listener_.get(), &PrintListener::lost, &ctx_,
                       [this](quint64 count) { out_.Printed("… " + std::to_string(count) + " datagrams lost"); });
    }
    quiet_.start();
  }

  qint64 QuietMs() const { return quiet_.elapsed(); }
  const std::optional<RunEnd>& End() const { return end_; }
  const nlohmann::json& Lines() const { return lines_; }
  const std::string& LastLine() const { return last_; }

  // The open last line, when the prints stop without a line end.
  void Finish() {
    for (; shown_ < box_.lines.size(); ++shown_) Show(box_.lines[shown_]);
  }

 private:
  [[noreturn]] static void Fail(int port, const QString& why) {
    throw Failure("cannot listen for prints on UDP port " + std::to_string(port) + ": " + why.toStdString() +
                  " (choose another with --listen)");
  }
  void Take(const QByteArray& bytes) {
    quiet_.restart();
    ReceiveDatagram(box_, buffer_, reinterpret_cast<const uint8_t*>(bytes.data()), size_t(bytes.size()));
    // Every line but an open last one is final.
    const size_t closed = box_.lineState == kAfterLineFeed ? box_.lines.size() : box_.lines.size() - 1;
    for (; shown_ < closed; ++shown_) Show(box_.lines[shown_]);
  }
  void Show(const std::string& line) {
    if (end_) return;  // a later run's prints
    if ((end_ = marker_.Match(line))) return;
    out_.Printed(line);
    lines_.push_back(line);
    last_ = line;
  }

  const RunEndMarker& marker_;
  Report& out_;
  QObject ctx_;
  std::unique_ptr<PrintListener> listener_;
  QElapsedTimer quiet_;
  LuaOutputBox box_;
  LuaReceiveBuffer buffer_;
  size_t shown_ = 0;
  std::optional<RunEnd> end_;
  std::string last_;
  nlohmann::json lines_ = nlohmann::json::array();
};

struct LuaRun {
  QByteArray image;     // code page 936
  std::string name;     // the file, or empty for a command line
  std::string display;  // the file as given
  bool store = false;
  int listen = kPrintPort;
  int idleMs = 0;
};

void RunLua(const Connection& c, const LuaRun& run, Report& out) {
  Session s(c, out);
  const RunEndMarker marker(RunNonce());
  std::unique_ptr<PrintedLines> prints;
  if (!c.serial && !run.store)
    prints = std::make_unique<PrintedLines>(c, run.listen, marker, out);
  else if (!run.store)
    out.Note("the instrument prints over the network only; over --serial nothing is shown");

  // Guarded so the instrument says when the run has ended and how; without
  // prints to read that, or where the guard does not fit, the code goes as
  // is. A command line the guard makes too long goes as a Lua text to run.
  QByteArray text = run.image;
  bool guarded = false;
  if (prints) {
    if (const auto w = marker.Wrap(run.image.toStdString(), run.name.empty() ? "command" : run.name, kMaxLuaImage)) {
      text = QByteArray::fromStdString(*w);
      guarded = true;
    }
  }
  if (run.name.empty() && text.size() <= int(kMaxBlockData)) {
    const auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.constData()), size_t(text.size()));
    const auto done = s.SubmitAndWait(Request::LuaText(bytes), Lane::InOrder);
    s.ThrowIfLinkLost();
    if (!done) throw Failure("interrupted");
    if (done->outcome != Outcome::Answered) throw Failure("the Lua command: " + s.FailureText(*done));
  } else {
    const auto done =
        s.Await([&](InstrumentLink::Done d) { return s.link().PostLuaImage(text, run.store ? 0 : 1, std::move(d)); });
    s.ThrowIfLinkLost();
    if (!done) throw Failure("interrupted");
    if (!done->ok()) throw Failure("Lua transfer: " + s.FailureText(*done));
  }
  if (run.store) {
    out.Line("stored " + run.display + " on the instrument (" + std::to_string(run.image.size()) + " bytes)");
    out.Document({{"ok", true}, {"stored", run.display}, {"bytes", run.image.size()}});
    return;
  }
  if (!prints) {
    out.Document({{"ok", true}, {"lines", nlohmann::json::array()}});
    return;
  }
  // The quiet time is the fallback for a run whose end never shows (its
  // marker lost on the way, or code too long for the guard).
  s.WaitFor([&] { return prints->End() || prints->QuietMs() >= run.idleMs || Interrupted(); }, INT32_MAX,
            kRecheckMs);
  prints->Finish();
  if (prints->End() && prints->End()->error)
    throw Failure("the Lua run ended with an error: " + prints->LastLine(),
                  {{"ended", true}, {"lua_error", true}, {"lines", prints->Lines()}});
  if (!prints->End()) {
    // Without its end the run is no success: it may have failed, or run on,
    // and what it printed may not all be here.
    const nlohmann::json seen{{"ended", false}, {"lines", prints->Lines()}};
    if (Interrupted()) throw Failure("interrupted before the run's end was seen", seen);
    out.Note("stopped after " + std::to_string(run.idleMs) + " ms without a print");
    if (!guarded)
      throw RunEndUnseen("the run's end cannot be told: the code leaves no room for the end marker", seen);
    throw RunEndUnseen("the run's end was not seen: prints may be lost — is the print port reachable?", seen);
  }
  out.Document({{"ok", true}, {"lines", prints->Lines()}, {"ended", true}});
}

Task PrepareLua(const LuaArgs& a, Report&) {
  if (a.code.empty() == a.file.empty()) throw UsageError("give the Lua CODE or --file F (one of them)");
  if (a.store && a.file.empty()) throw UsageError("--store keeps a file: give --file F");
  if (a.listen < 1 || a.listen > 65535) throw UsageError("--listen: a UDP port, 1 … 65535");
  if (a.idleMs < 0) throw UsageError("--idle: milliseconds, 0 or more");
  LuaRun run;
  run.store = a.store;
  run.listen = a.listen;
  run.idleMs = a.idleMs;
  if (a.file.empty()) {
    const auto bytes = ToCp936Exact(QString::fromStdString(a.code));
    if (!bytes) throw UsageError("the command line holds a character code page 936 has not");
    run.image = *bytes;
    if (run.image.size() > int(kMaxBlockData))
      throw UsageError("a command line holds at most " + std::to_string(kMaxBlockData) + " bytes; put it in a file");
  } else {
    QFile f(QString::fromStdString(a.file));
    if (!f.open(QIODevice::ReadOnly)) throw UsageError("cannot open " + a.file + ": " + f.errorString().toStdString());
    if (f.size() > kMaxLuaImage) throw UsageError(a.file + " is larger than 64 KB, the instrument's Lua buffer");
    run.image = f.readAll();
    run.name = QFileInfo(f).fileName().toStdString();
    run.display = a.file;
  }
  return [run](const Connection& c, Report& out) { RunLua(c, run, out); };
}

}  // namespace

void AddLuaCommand(CLI::App& app, CommandSet& set) {
  auto a = std::make_shared<LuaArgs>();
  auto* l = app.add_subcommand("lua", "run a Lua command line or file on the instrument and print what it prints");
  l->add_option("CODE", a->code, "a Lua command line");
  l->add_option("--file", a->file, "a Lua file to run");
  l->add_flag("--store", a->store, "store the file as the instrument's program instead of running it");
  l->add_option("--listen", a->listen, "local UDP port the instrument prints to")->capture_default_str();
  l->add_option("--idle", a->idleMs,
                "when the end of the run does not arrive: stop after this many ms without a print (exit 3)")
      ->capture_default_str();
  Runs(l, set, a, PrepareLua, {.fleet = true});
}

}  // namespace korvato::cli
