#include "worker.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "registers.h"

namespace korvato {
namespace {

bool In(uint32_t s, uint32_t lo, uint32_t hi) { return s >= lo && s <= hi; }

bool InJobRange(uint32_t s) { return In(s, 300, 398) || In(s, 1400, 1599) || In(s, 2000, 2099); }

JobKind JobOf(uint32_t s) {
  if (In(s, 300, 398)) return JobKind::LuaImage;
  if (In(s, 1400, 1499)) return JobKind::FileTransfer;
  if (In(s, 1500, 1599)) return JobKind::Readback;
  return JobKind::Upgrade;
}

// Registers of an answered read: the frame's data as far as the request
// asked (long replies carry only the low byte of their byte count).
std::vector<uint16_t> RegistersOf(const std::vector<uint8_t>& reply, uint16_t count) {
  std::vector<uint16_t> regs;
  if (reply.size() < 5 || reply[1] != 0x03) return regs;
  const size_t n = std::min<size_t>(count, (reply.size() - 5) / 2);
  regs.reserve(n);
  for (size_t i = 0; i < n; ++i) regs.push_back(uint16_t(reply[3 + 2 * i] << 8 | reply[4 + 2 * i]));
  return regs;
}

Outcome OutcomeOf(JobResult r) {
  switch (r) {
    case JobResult::TimedOut:
      return Outcome::TimedOut;
    case JobResult::Cancelled:
    case JobResult::Refused:
      return Outcome::Cancelled;
    default:
      return Outcome::Answered;
  }
}

}  // namespace

LinkActivity Worker::activity() const {
  const uint32_t s = state();
  if (InJobRange(s)) return LinkActivity::JobRunning;
  if (In(s, kCaptureWait, 599)) return LinkActivity::Capturing;
  return LinkActivity::Idle;
}

std::optional<JobKind> Worker::runningJob() const {
  const uint32_t s = state();
  if (!InJobRange(s)) return std::nullopt;
  return JobOf(s);
}

void Worker::Complete(RequestId id, Outcome outcome) {
  Completion c;
  c.id = id;
  c.outcome = outcome;
  c.function = record_.function;
  if (outcome == Outcome::Exception) c.exceptionCode = record_.exceptionCode;
  if (outcome == Outcome::Answered) {
    c.reply = std::move(record_.reply);
    c.registers = RegistersOf(c.reply, record_.count);
  }
  record_.keepReply = false;
  record_.reply.clear();
  sink_.Completed(c);
}

void Worker::ReportDropped() {
  if (!mailbox_.HasDropped()) return;
  for (const DroppedCommand& d : mailbox_.TakeDropped()) {
    Completion c;
    c.id = d.id;
    c.outcome = d.cleared ? Outcome::Cancelled : Outcome::Replaced;
    c.isJob = d.command == kCmdLuaImage || d.command == kCmdFileTransfer || d.command == kCmdReadback;
    if (c.isJob) c.job = JobResult::Cancelled;
    sink_.Completed(c);
  }
}

void Worker::BeginJob(RequestId id, JobKind kind) { job_ = {true, id, kind, false, JobResult::Ok}; }

void Worker::StartJobWhenFree(uint32_t state, RequestId id, JobKind kind) {
  if (pendingStart_) {
    // A start not yet begun is replaced by this one.
    Completion c;
    c.id = pendingStart_->id;
    c.outcome = Outcome::Replaced;
    c.isJob = true;
    c.job = JobResult::Cancelled;
    sink_.Completed(c);
  }
  pendingStart_ = PendingStart{state, id, kind};
}

void Worker::FinishJob(const JobFinished& finished) {
  job_.finished = true;
  job_.result = finished.result;
  sink_.Finished(finished);
}

void Worker::CancelJob(bool clearMailbox) {
  if (clearMailbox) mailbox_.Clear();
  if (pendingStart_) {
    Completion c;
    c.id = pendingStart_->id;
    c.outcome = Outcome::Cancelled;
    c.isJob = true;
    c.job = JobResult::Cancelled;
    pendingStart_.reset();
    sink_.Completed(c);
  }
  if (job_.active && InJobRange(state())) {
    JobFinished f;
    f.kind = job_.kind;
    f.result = JobResult::Cancelled;
    FinishJob(f);
  }
  SetState(kIdle);
  TrackJob();
  ReportDropped();
}

// A job's completion comes when the worker leaves its states, whoever set
// them; a job entered without BeginJob (a state set from outside) still gets
// one, under id 0.
void Worker::TrackJob() {
  const uint32_t s = state();
  if (!job_.active) {
    if (InJobRange(s)) BeginJob(0, JobOf(s));
    return;
  }
  if (InJobRange(s)) return;
  Completion c;
  c.id = job_.id;
  c.isJob = true;
  // A job that ended without naming its end had nothing to run on.
  c.job = job_.finished ? job_.result : JobResult::Refused;
  c.outcome = OutcomeOf(c.job);
  job_ = {};
  sink_.Completed(c);
}

uint32_t Worker::Depth() const {
  const int index = std::clamp(settings_.depthIndex.load(), 0, 9);
  return 1024u << index;
}

// A posted command breaks the automatic cycle at its send points.
bool Worker::BreakIn() {
  if (!mailbox_.Posted()) return false;
  SetState(kIdle);
  return true;
}

void Worker::PageReply(uint16_t firstPage, uint32_t timeoutMs, uint32_t nextState) {
  if (Reply()) {
    ++page_;
    const uint32_t pages = Depth() / 256;
    sink_.CaptureProgress((firstPage == CH1_WAVE_PAGE ? 0 : pages) + (page_ - firstPage), 2 * pages);
    SetState(page_ < firstPage + pages ? state() - 1 : nextState);
  }
  if (SinceStamp() > timeoutMs) SetState(kIdle);
}

void Worker::StepIdle() {
  if (auto cmd = mailbox_.Take()) {
    taken_ = std::move(*cmd);
    if (InJobRange(taken_.command))
      BeginJob(taken_.id, JobOf(taken_.command));
    else
      postedId_ = taken_.id;
    SetState(taken_.command);
  } else if (settings_.autoReadWave.load()) {
    SetState(kCaptureWait);
  }
}

void Worker::SendPosted() {
  const uint64_t before = sender_.requests();
  record_.keepReply = true;
  SendRequest(taken_.request, sender_);
  if (sender_.requests() == before) {
    // Too long to build: nothing went out, nothing will answer.
    record_.keepReply = false;
    SetState(kIdle);
    Completion c;
    c.id = std::exchange(postedId_, 0);
    c.outcome = Outcome::Cancelled;
    sink_.Completed(c);
    return;
  }
  SetState(state() + 1);
  Stamp();
}

// The wait after a posted read or write: the reply, an exception reply or
// the time-out ends it, and the poster learns which.
void Worker::WaitPosted(uint32_t defaultTimeoutMs) {
  const uint32_t timeout = taken_.request.timeoutMs ? taken_.request.timeoutMs : defaultTimeoutMs;
  Outcome outcome;
  if (Reply())
    outcome = Outcome::Answered;
  else if (record_.exception)
    outcome = Outcome::Exception;
  else if (SinceStamp() > timeout)
    outcome = Outcome::TimedOut;
  else
    return;
  SetState(kIdle);
  Complete(std::exchange(postedId_, 0), outcome);
}

void Worker::AbandonWait() {
  if (holdForImmediate_) EndHold(Outcome::LinkDown);
  if (InJobRange(state())) return;
  const uint32_t s = state();
  if (postedId_ && (In(s, kCmdRead, kCmdWriteCoils + 1) || In(s, kCmdSearch, kCmdSearch + 1)))
    Complete(std::exchange(postedId_, 0), Outcome::LinkDown);
  SetState(kIdle);
  lastSendState_ = kIdle;
}

void Worker::DropInOrder() {
  for (Queued& q : immediate_) {
    Completion c;
    c.id = q.id;
    c.outcome = Outcome::LinkDown;
    sink_.Completed(c);
  }
  immediate_.clear();
  if (holdForImmediate_) EndHold(Outcome::LinkDown);
  ReportDropped();
}

void Worker::QueueInOrder(Request request, RequestId id) {
  if (immediate_.size() >= kMaxImmediate) {
    Completion c;
    c.id = immediate_.front().id;
    c.outcome = Outcome::Cancelled;
    sink_.Completed(c);
    immediate_.pop_front();
  }
  if (!request.timeoutMs) request.timeoutMs = kInOrderReplyMs;
  immediate_.push_back({std::move(request), id});
}

void Worker::EndHold(Outcome outcome) {
  holdForImmediate_ = false;
  Complete(std::exchange(holdId_, 0), outcome);
}

void Worker::WorkerStateStep() {
  ReportDropped();
  if (holdForImmediate_) {
    if (Reply())
      EndHold(Outcome::Answered);
    else if (record_.exception)
      EndHold(Outcome::Exception);
    else if (Elapsed(clock_.NowMs(), holdStamp_) > holdTimeoutMs_)
      EndHold(Outcome::TimedOut);
    else
      return;
  }
  if (pendingStart_ && !AwaitingReply()) {
    const PendingStart start = *pendingStart_;
    pendingStart_.reset();
    if (runningJob()) CancelJob(false);
    BeginJob(start.id, start.kind);
    SetState(start.state);
  }
  if (!immediate_.empty() && !AwaitingReply()) {
    Queued q = std::move(immediate_.front());
    immediate_.pop_front();
    const uint64_t before = sender_.requests();
    record_.keepReply = true;
    SendRequest(q.request, sender_);
    if (sender_.requests() != before) {
      holdForImmediate_ = true;
      holdStamp_ = clock_.NowMs();
      holdTimeoutMs_ = q.request.timeoutMs;
      holdId_ = q.id;
      return;
    }
    // Too long to build: nothing went out, nothing will answer.
    record_.keepReply = false;
    Completion c;
    c.id = q.id;
    c.outcome = Outcome::Cancelled;
    sink_.Completed(c);
  }
  const uint64_t before = sender_.requests();
  StepMachine();
  TrackJob();
  if (sender_.requests() != before) lastSendState_ = state();
}

void Worker::StepMachine() {
  const uint32_t s = state();
  if (In(s, 300, 398)) {
    if (luaJob_)
      luaJob_->Step(*this);
    else
      SetState(kIdle);
    return;
  }
  if (In(s, 2000, 2099)) {
    if (upgradeJob_)
      upgradeJob_->Step(*this);
    else
      SetState(kIdle);
    return;
  }
  if (In(s, 1400, 1499)) {
    if (fileJob_)
      fileJob_->Step(*this);
    else
      SetState(kIdle);
    return;
  }
  if (In(s, 1500, 1599)) {
    if (readbackJob_)
      readbackJob_->Step(*this);
    else
      SetState(kIdle);
    return;
  }

  switch (s) {
    case kIdle:
      StepIdle();
      break;
    case 100:
      if (captureComplete.load() == 0) SetState(101);
      break;
    case 101:
      if (BreakIn()) break;
      sender_.SendWriteRegister(DSO_CAPTURE_REQ, 1);
      Stamp();
      SetState(102);
      break;
    case 102:
      if (Reply()) {
        failureCount = 0;
        page_ = CH1_WAVE_PAGE;
        SetState(103);
      }
      if (SinceStamp() >= 1001) {
        ++failureCount;
        SetState(kIdle);
      }
      break;
    case 103:
    case 106:
      if (BreakIn()) break;
      sender_.SendReadRegisters(page_, kWavePageRegisters);
      Stamp();
      SetState(s + 1);
      break;
    case 104:
      PageReply(CH1_WAVE_PAGE, 2000, 105);
      break;
    case 105:
      page_ = CH2_WAVE_PAGE;
      SetState(106);
      break;
    case 107:
      PageReply(CH2_WAVE_PAGE, 100, 108);
      break;
    case 108:
      captureComplete = 1;
      sink_.CaptureComplete(instrument_, Depth());
      SetState(kMeasurementRead);
      break;
    case kMeasurementRead:
      if (BreakIn()) break;
      sender_.SendReadRegisters(kMeasurementBlock.start, kMeasurementBlock.count);
      Stamp();
      SetState(401);
      break;
    case 401:
      if (Reply()) SetState(kRawAdcRead);
      if (SinceStamp() > 100) SetState(kIdle);
      break;
    case kRawAdcRead:
      if (BreakIn()) break;
      sender_.SendReadRegisters(kRawAdcBlock.start, kRawAdcBlock.count);
      Stamp();
      SetState(501);
      break;
    case 501:
      if (Reply()) SetState(kIdle);
      if (SinceStamp() > 100) SetState(kIdle);
      break;
    case kCmdRead:
    case kCmdWrite:
    case kCmdWriteBlock:
    case kCmdWriteCoils:
      SendPosted();
      break;
    case kCmdRead + 1:
    case kCmdWrite + 1:
    case kCmdWriteCoils + 1:
    case kCmdWriteBlock + 1:
      WaitPosted(kMailboxReplyMs);
      break;
    case kCmdSearch:
      // A new search lists the instruments afresh. Cleared here, on the
      // thread that fills the table, when the search really starts.
      instrument_.foundCount = 0;
      sender_.BroadcastReadRegisters(kEveryInstrument, kIdentityBlock.start, kIdentityBlock.count);
      SetState(kCmdSearch + 1);
      Stamp();
      break;
    case kCmdSearch + 1:
      if (SinceStamp() > 100) {
        SetState(kIdle);
        Completion c;
        c.id = std::exchange(postedId_, 0);
        c.function = record_.function;
        c.found = instrument_.foundCount;
        sink_.Completed(c);
      }
      break;
    default:
      // A state nobody owns (a stopped job, a stray command number) returns
      // to idle instead of sticking.
      SetState(kIdle);
      break;
  }
}

}  // namespace korvato
