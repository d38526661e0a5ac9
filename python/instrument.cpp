#include "instrument.h"

#include <QTimer>
#include <chrono>
#include <cstdio>

#include "cli/capture_cycle.h"
#include "cli/commands.h"
#include "cli/errors.h"
#include "cli/register_names.h"
#include "cli_command.h"
#include "module_errors.h"
#include "qt_thread.h"

namespace korvato::python {
namespace {

// How often a waiting request looks for a signal.
constexpr int kStopPollMs = 20;

std::string Label(uint16_t reg) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%04X", reg);
  const cli::RegisterInfo info = cli::RegisterInfoAt(reg);
  return info.name.empty() ? hex : info.name + " (" + hex + ")";
}

}  // namespace

Instrument::Instrument(const cli::Connection& c) : connection_(c), owner_(std::this_thread::get_id()) {
  EnsureQtOnThisThread();
  try {
    session_ = std::make_unique<cli::Session>(connection_, report_);
  } catch (const cli::Failure& e) {
    throw ModuleError(ErrorKind::Failed, e.what());
  }
}

Instrument::~Instrument() = default;

void Instrument::Close() {
  if (session_ && std::this_thread::get_id() != owner_) return;  // its thread's objects; dropped with the process
  session_.reset();
}

cli::Session& Instrument::session() {
  if (!session_) throw ModuleError(ErrorKind::Failed, "the instrument " + connection_.Describe() + " is closed");
  // The link's host delivers its completions to the thread that made it.
  if (std::this_thread::get_id() != owner_)
    throw ModuleError(ErrorKind::Failed, "use the instrument " + connection_.Describe() +
                                             " from the thread that connected it (connect once in each thread)");
  EnsureQtOnThisThread();
  return *session_;
}

Completion Instrument::Transact(Request r, const std::string& what) {
  cli::Session& s = session();
  // The link's own wait; a signal (Ctrl-C) cuts it short. Its time-out
  // leaves the request's own reply time-out to end it first.
  QTimer stop;
  QObject::connect(&stop, &QTimer::timeout, [&s] {
    if (cli::Interrupted()) s.link().CancelWaits();
  });
  stop.start(kStopPollMs);
  const Completion c = s.link().Transact(std::move(r), std::chrono::milliseconds(2 * connection_.timeoutMs + 1000));
  if (s.LinkLost() || c.outcome == Outcome::LinkDown)
    throw ModuleError(ErrorKind::Failed, "serial port " + connection_.serialPath + " closed (instrument unplugged?)");
  if (c.outcome == Outcome::Cancelled) throw ModuleError(ErrorKind::Interrupted, what + ": interrupted");
  if (c.outcome != Outcome::Answered) ThrowCompletion(c, what, s.FailureText(c));
  return c;
}

std::vector<uint16_t> Instrument::ReadWords(uint16_t start, uint16_t count) {
  const std::string what = "the read of " + Label(start);
  const Completion c = Transact(Request::Read(start, count), what);
  if (c.registers.size() != count) throw ModuleError(ErrorKind::Failed, "the reply to " + what + " is short");
  return c.registers;
}

void Instrument::WriteWords(uint16_t start, const std::vector<uint16_t>& words) {
  Transact(words.size() == 1 ? Request::Write(start, words[0]) : Request::WriteBlock(start, words),
           "the write of " + Label(start));
}

void Instrument::Coil(uint16_t coil, bool level) {
  const uint8_t bits[1] = {uint8_t(level)};
  Transact(Request::WriteCoils(coil, 1, bits), "coil " + std::to_string(coil));
}

std::shared_ptr<CaptureResult> Instrument::Capture(const cli::CaptureSetup& s) {
  cli::Session& ses = session();
  cli::LastFailedCompletion().reset();
  try {
    return std::make_shared<CaptureResult>(s, cli::RunCaptureCycle(ses, s, report_));
  } catch (const cli::Failure& e) {
    ThrowFailure(e, false);
  }
}

Kept Instrument::Command(const std::vector<std::string>& args, bool transfer) {
  session();  // the same checks as the instrument's own requests
  if (!connection_.serial) return RunCliCommand(connection_, args, transfer);
  // A serial port has one user at a time: the command's own session takes
  // it, and this one opens it again afterwards.
  session_.reset();
  struct Reopen {
    Instrument& in;
    ~Reopen() {
      try {
        in.session_ = std::make_unique<cli::Session>(in.connection_, in.report_);
      } catch (const cli::Failure&) {
        // Gone (unplugged, or rebooted into another port): the next call says closed.
      }
    }
  } reopen{*this};
  return RunCliCommand(connection_, args, transfer);
}

}  // namespace korvato::python
