#pragma once
// The communication worker's state machine. One step at a time on the link
// thread: idle polling of the measurement blocks, the automatic waveform
// cycle, the posted single requests, the search, and the job ranges that the
// transfer jobs own.
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "instrument_state.h"
#include "mailbox.h"
#include "outstanding.h"
#include "reply_loss.h"
#include "request.h"
#include "sender.h"
#include "sink.h"
#include "transport.h"

namespace korvato {

// Values the worker needs from the windows, pushed when they change.
struct WorkerSettings {
  std::atomic<bool> autoReadWave{false};  // "自动刷新波形"
  std::atomic<int> depthIndex{0};         // ComboBoxSampleSize: depth 1024 << index
  std::atomic<bool> autoUpgrade{false};   // "批量自动升级"
};

class Worker;

// A job sub-machine: owns a range of state numbers.
class JobMachine {
 public:
  virtual ~JobMachine() = default;
  virtual void Step(Worker& worker) = 0;
};

// The worker's own states. A posted command starts at its number
// (link/mailbox.h) and waits for its reply one above.
enum WorkerState : uint32_t {
  kIdle = 0,
  // The automatic cycle: a capture, its pages, then the live readings.
  kCaptureWait = 100,  // until the GUI has taken the last capture
  kCaptureRequest = 101,
  kCaptureRequestWait = 102,
  kCh1PageSend = 103,
  kCh1PageWait = 104,
  kCh2PageBegin = 105,
  kCh2PageSend = 106,
  kCh2PageWait = 107,
  kCaptureDone = 108,
  kMeasurementRead = 400,
  kMeasurementWait = 401,
  kRawAdcRead = 500,
  kRawAdcWait = 501,
  kCmdReadWait = kCmdRead + 1,
  kCmdWriteWait = kCmdWrite + 1,
  kCmdWriteBlockWait = kCmdWriteBlock + 1,
  kCmdWriteCoilsWait = kCmdWriteCoils + 1,
  kCmdSearchWait = kCmdSearch + 1,
};

// A run of state numbers, both ends included.
struct StateRange {
  uint32_t first;
  uint32_t last;
  constexpr bool Holds(uint32_t s) const { return s >= first && s <= last; }
};

inline constexpr StateRange kCycleStates{kCaptureWait, kRawAdcWait};
// The ranges the transfer jobs own; each job starts at the first.
inline constexpr StateRange kLuaImageStates{kCmdLuaImage, 398};
inline constexpr StateRange kFileStates{kCmdFileTransfer, 1499};
inline constexpr StateRange kReadbackStates{kCmdReadback, 1599};
inline constexpr StateRange kUpgradeStates{2000, 2099};

// One entry of the worker's job table: the states a job owns, its kind and
// the machine that steps it (none attached: its states return to idle).
struct JobEntry {
  StateRange states;
  JobKind kind;
  JobMachine* machine = nullptr;
};

class Worker {
 public:
  Worker(RequestSender& sender, InstrumentState& state, Mailbox& mailbox, Clock& clock, LinkSink& sink,
         WorkerSettings& settings)
      : sender_(sender),
        record_(sender.record()),
        instrument_(state),
        mailbox_(mailbox),
        clock_(clock),
        sink_(sink),
        settings_(settings) {}

  void WorkerStateStep();

  // The in-order lane: each request goes out once the one before it has
  // completed, at the worker's next step unless a request of the worker is
  // waiting for its reply: then right after that wait ends, so neither reply
  // can be taken for the other's. The worker then holds its next send until
  // the request is answered or its time-out (0: kInOrderReplyMs) has
  // passed. `id` names its completion.
  void QueueInOrder(Request request, RequestId id = 0);
  bool HasInOrderWork() const { return !immediate_.empty() || holdForImmediate_ || pendingStart_.has_value(); }
  // The interface cannot send (serial port closed): what waits is dropped,
  // as a send on a closed port sends nothing, and its callers learn so.
  void DropInOrder();
  static constexpr size_t kMaxImmediate = 256;

  // Attaches the machine that steps the states of jobs of `kind`.
  void SetJob(JobKind kind, JobMachine* machine);
  // The job that owns state `s`, if any.
  const JobEntry* JobAt(uint32_t s) const;

  // The connection was made anew (serial port reopened): a request sent on
  // the old one will not be answered, so a wait of the automatic cycle or of
  // a single command ends now instead of at its time-out. The jobs handle
  // reopening themselves and keep their state.
  void AbandonWait();

  // Completions of commands that left the mailbox untaken; also run at every
  // step, and by the host while the worker cannot step.
  void ReportDropped();

  // A job started by setting its first state (the firmware upgrade): `id`
  // names its completion.
  void BeginJob(RequestId id, JobKind kind);
  // Starts such a job at `state` as soon as no reply is awaited: a reply
  // still on its way (a capture page, say) must not be taken for the job's
  // first. A job running then ends first, so each start has its own
  // completion.
  void StartJobWhenFree(uint32_t state, RequestId id, JobKind kind);
  // A job's end, as the job sees it; its completion follows when the worker
  // leaves the job's states. The batch upgrade reports one end an instrument.
  void FinishJob(const JobFinished& finished);
  // "终止传输" / "终止升级": the running job (and with `clearMailbox` the
  // waiting command) ends as cancelled.
  void CancelJob(bool clearMailbox);

  LinkActivity activity() const;
  std::optional<JobKind> runningJob() const;

  // State as the link thread sees it; other threads may read it.
  uint32_t state() const { return state_.load(std::memory_order_relaxed); }
  void SetState(uint32_t s) { state_.store(s, std::memory_order_relaxed); }

  // For the jobs and the decoder side.
  bool Reply() const { return record_.replyFlag == 1; }
  void Stamp() { stamp_ = clock_.NowMs(); }
  // For showing; a wait asks TimedOut, so the host knows when to wake it.
  uint32_t SinceStamp() const { return Elapsed(clock_.NowMs(), stamp_); }
  // True once more than `ms` have passed since Stamp(). Until then the step
  // notes when it would be, so the host wakes the worker for the time-out
  // instead of polling it.
  bool TimedOut(uint32_t ms) { return Due(stamp_, ms); }
  // The same for "at least `ms` have passed".
  bool Waited(uint32_t ms) { return ms == 0 || TimedOut(ms - 1); }
  // Milliseconds until a time-out the last step looked at passes; none when
  // it looked at none (then the host has only bytes and posts to wait for,
  // or a wait that keeps its own time and is polled).
  std::optional<uint32_t> WakeInMs() const { return wakeInMs_; }
  uint32_t Now() const { return clock_.NowMs(); }
  RequestSender& sender() { return sender_; }
  OutstandingRequest& record() { return record_; }
  InstrumentState& instrument() { return instrument_; }
  Mailbox& mailbox() { return mailbox_; }
  LinkSink& sink() { return sink_; }
  WorkerSettings& settings() { return settings_; }
  // The command the worker took last (its payload for the job states).
  const MailboxCommand& taken() const { return taken_; }

  // Set when a full waveform cycle has been read; the GUI clears it when it
  // has taken the capture.
  std::atomic<uint32_t> captureComplete{0};
  // Failure count of the waveform reader, read by the connection watchdog.
  std::atomic<int> failureCount{0};
  // Replies awaited lately and how many of them were lost; the jobs note
  // theirs here too.
  ReplyLossWindow replyLoss;

  // A capture page that is not answered in time is asked again, up to this
  // many times, each after the short page time-out: the instrument keeps its
  // capture until the next capture request, so a page read twice holds the
  // same samples, and one lost page no longer costs the whole cycle.
  static constexpr int kPageRetries = 3;
  static constexpr uint32_t kShortPageMs = 100;

 private:
  void StepMachine();
  bool Due(uint32_t stamp, uint32_t ms);
  bool AwaitingReply() const { return lastSendState_ != kIdle && state() == lastSendState_; }
  void StepIdle();
  void SendPosted();
  bool BreakIn();
  void PageReply(uint16_t firstPage, uint32_t timeoutMs, uint32_t nextState);
  uint32_t Depth() const;
  void WaitPosted(uint32_t defaultTimeoutMs);
  void Complete(RequestId id, Outcome outcome);
  void EndHold(Outcome outcome);
  void TrackJob();

  struct Job {
    bool active = false;
    RequestId id = 0;
    JobKind kind = JobKind::FileTransfer;
    bool finished = false;
    JobResult result = JobResult::Ok;
  };
  struct Queued {
    Request request;
    RequestId id = 0;
  };

  RequestSender& sender_;
  OutstandingRequest& record_;
  InstrumentState& instrument_;
  Mailbox& mailbox_;
  Clock& clock_;
  LinkSink& sink_;
  WorkerSettings& settings_;
  std::atomic<uint32_t> state_{kIdle};
  uint32_t stamp_ = 0;
  std::optional<uint32_t> wakeInMs_;
  uint16_t page_ = 0;
  int pageRetries_ = 0;
  bool pageTimedOut_ = false;  // an ask of the current page went unanswered
  bool pageAnswered_ = false;  // a page of this cycle came: the capture is ready
  // A page answered after one of its asks timed out: that ask's answer may
  // still come, and it would be taken for the next page's, so the next ask
  // waits until the line has been quiet for a page's time.
  bool pageSettling_ = false;
  uint64_t settleDropped_ = 0;
  int settleAnswersLeft_ = 0;  // one late answer at most for each ask that timed out
  MailboxCommand taken_;
  std::deque<Queued> immediate_;
  bool holdForImmediate_ = false;
  uint32_t holdStamp_ = 0;
  uint32_t holdTimeoutMs_ = kInOrderReplyMs;
  RequestId holdId_ = 0;
  RequestId postedId_ = 0;  // the posted command in flight
  struct PendingStart {
    uint32_t state;
    RequestId id;
    JobKind kind;
  };
  std::optional<PendingStart> pendingStart_;
  Job job_;
  uint32_t lastSendState_ = kIdle;  // the state the worker's last send left it in
  std::array<JobEntry, 4> jobs_{{
      {kLuaImageStates, JobKind::LuaImage},
      {kFileStates, JobKind::FileTransfer},
      {kReadbackStates, JobKind::Readback},
      {kUpgradeStates, JobKind::Upgrade},
  }};
};

}  // namespace korvato
