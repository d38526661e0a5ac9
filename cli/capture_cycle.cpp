#include "capture_cycle.h"

#include <QObject>
#include <optional>

#include "commands.h"
#include "errors.h"
#include "link/registers.h"

namespace korvato::cli {
namespace {

// Tries of the set-up write that came back damaged, and capture requests left
// unanswered in a row once the instrument has answered, before a lossy link
// is taken for a dead one.
constexpr int kTries = 3;

}  // namespace

CapturePtr RunCaptureCycle(Session& session, const CaptureSetup& s, Report& out) {
  auto& tcp = session.link();
  // The start must be acknowledged before the cycle begins: a late echo
  // could pass for the reply to the capture request and shift every page.
  // Writing the set-up again is harmless, so a damaged answer is asked
  // again; a silent instrument still ends the command after one wait.
  std::optional<Completion> started;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    started = session.SubmitAndWait(Request::WriteBlock(kAcquisitionBlock, s.AcquisitionBlock()), Lane::InOrder);
    if (!started || started->outcome != Outcome::TimedOut || !session.BytesArrived()) break;
  }
  session.ThrowIfLinkLost();
  if (!started) throw Failure("interrupted");
  if (started->outcome != Outcome::Answered) throw Failure("the capture start: " + session.FailureText(*started));

  CapturePtr samples;
  QObject ctx;
  Subscribe<CapturePtr>(&tcp, &ctx, [&samples](const CapturePtr& s) {
    if (!samples) samples = s;
  });
  Subscribe<CaptureProgress>(&tcp, &ctx, [&out](const CaptureProgress& p) { out.Progress("capture", p.Percent()); });
  const int failuresBefore = tcp.failureCount();
  tcp.SetDepthIndex(s.acquisition.depthIndex);
  tcp.SetAutoReadWave(true);
  // A lost page is asked again by the worker; a capture request without a
  // reply ends the cycle and the worker starts another, so only a run of
  // unanswered capture requests ends the command.
  const int pages = int(s.Depth() / 256) * 2;
  const int limitMs = 10000 + pages * session.Endpoint().timeoutMs;
  const bool done = session.WaitFor(
      [&] {
        return samples || tcp.failureCount() >= failuresBefore + kTries || Interrupted() || session.LinkLost();
      },
      limitMs, kRecheckMs);
  tcp.SetAutoReadWave(false);
  tcp.CaptureTaken();
  // The cycle ends with the readings; the link then parks before the next.
  session.WaitFor([&] { return tcp.activity() == LinkActivity::Idle; }, 2000, kRecheckMs);
  if (!samples) {
    session.ThrowIfLinkLost();
    if (Interrupted()) throw Failure("interrupted");
    if (!done) throw Failure("the capture did not complete within " + std::to_string(limitMs) + " ms");
    throw Failure("capture request: " + session.NoReply(1001));
  }
  return samples;
}

}  // namespace korvato::cli
