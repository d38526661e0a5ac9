// lua: a command line or a Lua file run on the instrument, and what it
// prints, until the prints stop.
#include <QFile>
#include <QHostAddress>
#include <memory>

#include "base/cp936.h"
#include "comm/print_listener.h"
#include "commands.h"
#include "errors.h"
#include "link/limits.h"
#include "link/sink.h"
#include "lua/console_output.h"
#include "session.h"

namespace korvato::cli {
namespace {

constexpr qint64 kMaxLuaImage = 65536;  // the Lua transfer image

struct LuaArgs {
  std::string code, file;
  bool store = false;
  int listen = kPrintPort;
  int idleMs = 500;
};

// The print port, with the console's appender turning datagrams into lines.
class PrintedLines {
 public:
  PrintedLines(const Connection& c, int port, Output& out) : out_(out) {
    if (!listener_.Listen(QHostAddress(QString::fromStdString(c.host)), quint16(port)))
      throw Failure("cannot listen for prints on UDP port " + std::to_string(port) + ": " +
                    listener_.ErrorString().toStdString() + " (choose another with --listen)");
    QObject::connect(&listener_, &PrintListener::printed, &listener_, [this](const QByteArray& bytes) {
      receiveDatagram(box_, buffer_, reinterpret_cast<const uint8_t*>(bytes.data()), size_t(bytes.size()));
      // Every line but an open last one is final.
      const size_t closed = box_.lineState == kAfterLineFeed ? box_.lines.size() : box_.lines.size() - 1;
      for (; shown_ < closed; ++shown_) show(box_.lines[shown_]);
    });
  }

  qint64 quietMs() const { return listener_.QuietMs(); }

  // The open last line, when the prints stop without a line end.
  void finish() {
    for (; shown_ < box_.lines.size(); ++shown_) show(box_.lines[shown_]);
  }
  const nlohmann::json& lines() const { return lines_; }

 private:
  void show(const std::string& line) {
    out_.line(line);
    lines_.push_back(line);
  }

  Output& out_;
  PrintListener listener_;
  LuaOutputBox box_;
  LuaReceiveBuffer buffer_;
  size_t shown_ = 0;
  nlohmann::json lines_ = nlohmann::json::array();
};

QByteArray luaImage(const LuaArgs& a) {
  if (a.file.empty()) return ToCp936(QString::fromStdString(a.code));
  QFile f(QString::fromStdString(a.file));
  if (!f.open(QIODevice::ReadOnly)) throw Failure("cannot open " + a.file + ": " + f.errorString().toStdString());
  if (f.size() > kMaxLuaImage) throw UsageError(a.file + " is larger than 64 KB, the instrument's Lua buffer");
  return f.readAll();
}

void runLua(const CommandSet& set, const LuaArgs& a, Output& out) {
  if (a.code.empty() == a.file.empty()) throw UsageError("give the Lua CODE or --file F (one of them)");
  if (a.store && a.file.empty()) throw UsageError("--store keeps a file: give --file F");
  if (a.listen < 1 || a.listen > 65535) throw UsageError("--listen: a UDP port, 1 … 65535");
  if (a.idleMs < 0) throw UsageError("--idle: milliseconds, 0 or more");
  const QByteArray image = luaImage(a);
  if (a.file.empty() && image.size() > int(kMaxBlockData))
    throw UsageError("a command line holds at most " + std::to_string(kMaxBlockData) + " bytes; put it in a file");
  const Connection c = resolveConnection(set.connection);
  Session s(c);
  std::unique_ptr<PrintedLines> prints;
  if (!c.serial)
    prints = std::make_unique<PrintedLines>(c, a.listen, out);
  else if (!a.store)
    std::fprintf(stderr, "korvato-cli: the instrument prints over the network only; over --serial nothing is shown\n");

  if (a.file.empty()) {
    const auto done = s.sendNowAndWait(
        [image](RequestSender& r) {
          r.SendLuaCommand(reinterpret_cast<const uint8_t*>(image.constData()), uint32_t(image.size()));
        },
        c.timeoutMs);
    s.throwIfLinkLost();
    if (!done) throw Failure("interrupted");
    if (done->outcome != Outcome::Answered) throw Failure("the Lua command: " + s.failure(*done));
  } else {
    // The job's own waits end it: 501 ms a chunk.
    const auto done =
        s.await([&](InstrumentLink::Done d) { return s.tcp().PostLuaImage(image, a.store ? 0 : 1, std::move(d)); });
    s.throwIfLinkLost();
    if (!done) throw Failure("interrupted");
    if (!done->ok()) throw Failure("Lua transfer: " + s.failure(*done));
  }
  if (a.store) {
    out.line("stored " + a.file + " on the instrument (" + std::to_string(image.size()) + " bytes)");
    out.document({{"ok", true}, {"stored", a.file}, {"bytes", image.size()}});
    return;
  }
  if (prints) {
    s.waitFor([&] { return prints->quietMs() >= a.idleMs || interrupted(); }, INT32_MAX);
    prints->finish();
    out.document({{"ok", true}, {"lines", prints->lines()}});
  } else {
    out.document({{"ok", true}, {"lines", nlohmann::json::array()}});
  }
}

}  // namespace

void addLuaCommand(CLI::App& app, CommandSet& set) {
  auto a = std::make_shared<LuaArgs>();
  auto* l = app.add_subcommand("lua", "run a Lua command line or file on the instrument and print what it prints");
  l->add_option("CODE", a->code, "a Lua command line");
  l->add_option("--file", a->file, "a Lua file to run");
  l->add_flag("--store", a->store, "store the file as the instrument's program instead of running it");
  l->add_option("--listen", a->listen, "local UDP port the instrument prints to")->capture_default_str();
  l->add_option("--idle", a->idleMs, "stop after this many ms without a print")->capture_default_str();
  runs(l, set, a, runLua);
}

}  // namespace korvato::cli
