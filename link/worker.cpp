#include "worker.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "registers.h"

namespace korvato {
namespace {

// The states of a posted command: its send and its wait.
bool PostedState(uint32_t s) {
  return StateRange{kCmdRead, kCmdWriteCoilsWait}.Holds(s) || StateRange{kCmdSearch, kCmdSearchWait}.Holds(s);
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

void Worker::SetJob(JobKind kind, JobMachine* machine) {
  for (JobEntry& j : jobs_)
    if (j.kind == kind) j.machine = machine;
}

const JobEntry* Worker::JobAt(uint32_t s) const {
  for (const JobEntry& j : jobs_)
    if (j.states.Holds(s)) return &j;
  return nullptr;
}

LinkActivity Worker::activity() const {
  const uint32_t s = state();
  if (JobAt(s)) return LinkActivity::JobRunning;
  if (kCycleStates.Holds(s)) return LinkActivity::Capturing;
  return LinkActivity::Idle;
}

std::optional<JobKind> Worker::runningJob() const {
  const JobEntry* job = JobAt(state());
  if (!job) return std::nullopt;
  return job->kind;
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
    c.isJob = JobAt(d.command) != nullptr;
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
  sink_.Event(finished);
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
  if (job_.active && JobAt(state())) {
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
  const JobEntry* running = JobAt(state());
  if (!job_.active) {
    if (running) BeginJob(0, running->kind);
    return;
  }
  if (running) return;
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
  const uint32_t again = firstPage == CH1_WAVE_PAGE ? kCh1PageSend : kCh2PageSend;
  const uint32_t shortLimit = std::min(timeoutMs, kShortPageMs);
  if (Reply()) {
    if (pageTimedOut_ && !pageSettling_) {
      pageSettling_ = true;
      settleDropped_ = record_.dropped;
      settleAnswersLeft_ = pageRetries_ - 1;
      Stamp();
    }
    if (pageSettling_) {
      // Each late answer (dropped: nothing waits for it now) may have
      // another behind it, when more than one ask timed out.
      if (record_.dropped != settleDropped_ && settleAnswersLeft_ > 0) {
        settleDropped_ = record_.dropped;
        --settleAnswersLeft_;
        Stamp();
      }
      if (!TimedOut(shortLimit)) return;
      pageSettling_ = false;
    }
    replyLoss.Note(false);
    ++page_;
    pageRetries_ = 0;
    pageTimedOut_ = false;
    pageAnswered_ = true;
    const uint32_t pages = Depth() / 256;
    sink_.Event(CaptureProgress{(firstPage == CH1_WAVE_PAGE ? 0 : pages) + (page_ - firstPage), 2 * pages});
    SetState(page_ < firstPage + pages ? again : nextState);
    return;
  }
  // The long wait is for the instrument finishing its capture; once a page
  // has come, a page that does not come soon was lost. A page that came
  // damaged is asked again at once, as nothing else will answer it; but not
  // after an ask of it timed out: the damaged frame may be that ask's late
  // answer, and the one of the request in flight still to come.
  if (!record_.damaged || pageTimedOut_) {
    const uint32_t limit = pageAnswered_ || pageRetries_ ? shortLimit : timeoutMs;
    if (!TimedOut(limit)) return;
    pageTimedOut_ = true;
  }
  replyLoss.Note(true);
  if (pageRetries_ < kPageRetries) {
    ++pageRetries_;
    SetState(again);
    return;
  }
  SetState(kIdle);
}

void Worker::StepIdle() {
  if (auto cmd = mailbox_.Take()) {
    taken_ = std::move(*cmd);
    if (const JobEntry* job = JobAt(taken_.command))
      BeginJob(taken_.id, job->kind);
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
  else if (TimedOut(timeout))
    outcome = Outcome::TimedOut;
  else
    return;
  replyLoss.Note(outcome == Outcome::TimedOut);
  SetState(kIdle);
  Complete(std::exchange(postedId_, 0), outcome);
}

void Worker::AbandonWait() {
  if (holdForImmediate_) EndHold(Outcome::LinkDown);
  if (JobAt(state())) return;
  if (postedId_ && PostedState(state())) Complete(std::exchange(postedId_, 0), Outcome::LinkDown);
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
  if (outcome != Outcome::LinkDown) replyLoss.Note(outcome == Outcome::TimedOut);
  holdForImmediate_ = false;
  Complete(std::exchange(holdId_, 0), outcome);
}

bool Worker::Due(uint32_t stamp, uint32_t ms) {
  const uint32_t since = Elapsed(clock_.NowMs(), stamp);
  if (since > ms) return true;
  const uint32_t in = uint32_t(std::min<uint64_t>(uint64_t(ms) + 1 - since, UINT32_MAX));
  if (!wakeInMs_ || in < *wakeInMs_) wakeInMs_ = in;
  return false;
}

void Worker::WorkerStateStep() {
  wakeInMs_.reset();
  ReportDropped();
  if (holdForImmediate_) {
    if (Reply())
      EndHold(Outcome::Answered);
    else if (record_.exception)
      EndHold(Outcome::Exception);
    else if (Due(holdStamp_, holdTimeoutMs_))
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
  if (const JobEntry* job = JobAt(s)) {
    if (job->machine)
      job->machine->Step(*this);
    else
      SetState(kIdle);
    return;
  }

  switch (s) {
    case kIdle:
      StepIdle();
      break;
    case kCaptureWait:
      if (captureComplete.load() == 0) SetState(kCaptureRequest);
      break;
    case kCaptureRequest:
      if (BreakIn()) break;
      sender_.SendWriteRegister(DSO_CAPTURE_REQ, 1);
      Stamp();
      SetState(kCaptureRequestWait);
      break;
    case kCaptureRequestWait:
      if (Reply()) {
        replyLoss.Note(false);
        failureCount = 0;
        page_ = CH1_WAVE_PAGE;
        pageRetries_ = 0;
        pageTimedOut_ = false;
        pageAnswered_ = false;
        pageSettling_ = false;
        SetState(kCh1PageSend);
      }
      if (Waited(1001)) {
        replyLoss.Note(true);
        ++failureCount;
        SetState(kIdle);
      }
      break;
    case kCh1PageSend:
    case kCh2PageSend:
      if (BreakIn()) break;
      sender_.SendReadRegisters(page_, kWavePageRegisters);
      Stamp();
      SetState(s == kCh1PageSend ? kCh1PageWait : kCh2PageWait);
      break;
    case kCh1PageWait:
      PageReply(CH1_WAVE_PAGE, 2000, kCh2PageBegin);
      break;
    case kCh2PageBegin:
      page_ = CH2_WAVE_PAGE;
      SetState(kCh2PageSend);
      break;
    case kCh2PageWait:
      PageReply(CH2_WAVE_PAGE, 100, kCaptureDone);
      break;
    case kCaptureDone:
      captureComplete = 1;
      sink_.Event(TakeCapture(instrument_, Depth()));
      SetState(kMeasurementRead);
      break;
    case kMeasurementRead:
      if (BreakIn()) break;
      sender_.SendReadRegisters(kMeasurementBlock.start, kMeasurementBlock.count);
      Stamp();
      SetState(kMeasurementWait);
      break;
    case kMeasurementWait:
      if (Reply()) SetState(kRawAdcRead);
      if (TimedOut(100)) SetState(kIdle);
      break;
    case kRawAdcRead:
      if (BreakIn()) break;
      sender_.SendReadRegisters(kRawAdcBlock.start, kRawAdcBlock.count);
      Stamp();
      SetState(kRawAdcWait);
      break;
    case kRawAdcWait:
      if (Reply()) SetState(kIdle);
      if (TimedOut(100)) SetState(kIdle);
      break;
    case kCmdRead:
    case kCmdWrite:
    case kCmdWriteBlock:
    case kCmdWriteCoils:
      SendPosted();
      break;
    case kCmdReadWait:
    case kCmdWriteWait:
    case kCmdWriteCoilsWait:
    case kCmdWriteBlockWait:
      WaitPosted(kMailboxReplyMs);
      break;
    case kCmdSearch:
      // A new search lists the instruments afresh. Cleared here, on the
      // thread that fills the table, when the search really starts.
      instrument_.foundCount = 0;
      sender_.BroadcastReadRegisters(kEveryInstrument, kIdentityBlock.start, kIdentityBlock.count);
      SetState(kCmdSearchWait);
      Stamp();
      break;
    case kCmdSearchWait:
      if (TimedOut(100)) {
        SetState(kIdle);
        // Records that come after the window are no search results.
        record_.expect = {};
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
