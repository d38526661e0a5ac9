#include "upgrade_job.h"

#include "link/registers.h"

namespace korvato {
namespace {

constexpr uint32_t kRecord = 512;
constexpr uint32_t kSector = 131072;
constexpr uint32_t kInfoTimeoutMs = 500;
constexpr uint32_t kEraseTimeoutMs = 5000;
constexpr uint32_t kRecordTimeoutMs = 1000;
constexpr uint32_t kCommitTimeoutMs = 500;
constexpr uint32_t kResetTimeoutMs = 200;
constexpr uint32_t kProbeTimeoutMs = 100;
constexpr int kSends = 3;        // full waits of one request before the upgrade gives up
constexpr int kProbeSends = 10;  // probes while waiting for the cable

// Only the records, hundreds of them, resend soon: one lost reply in ten
// would otherwise end nearly every upgrade. The others wait their full time.
constexpr ResendPolicy FullWaits(uint32_t timeoutMs, int sends) { return {timeoutMs, sends, 1}; }

}  // namespace

bool UpgradeJob::SetImage(Bytes image, std::string fileName) {
  askedForFile_ = false;
  if (image.size() > kMaxUpgradeImage) {
    image_.clear();
    fileName_.clear();
    return false;
  }
  image_ = std::move(image);
  fileName_ = std::move(fileName);
  return true;
}

void UpgradeJob::Stage(Worker& w, JobStep step, uint64_t number) {
  JobStage s;
  s.kind = JobKind::Upgrade;
  s.step = step;
  s.number = number;
  if (step == JobStep::UpgradeFileName) s.subject = fileName_;
  w.sink().Event(s);
}

uint32_t UpgradeJob::TimerMs(Worker& w) const { return timerEnabled_ ? w.Now() - timerStartMs_ : timerFrozenMs_; }

// Blocks 0 … S / 512: the last one holds S mod 512 bytes, so an image of a
// multiple of 512 ends with a record of length 0.
void UpgradeJob::SendRecord(Worker& w) {
  const uint32_t size = uint32_t(image_.size());
  const uint32_t length = block_ == size / kRecord ? size % kRecord : kRecord;
  w.sender().SendFileRecord(uint16_t(block_), uint16_t(length), image_.data() + size_t(block_) * kRecord);
  w.Stamp();
  w.SetState(kUpgRecordWait);
}

void UpgradeJob::RecordReply(Worker& w) {
  const uint32_t size = uint32_t(image_.size());
  ++block_;
  if (size / kRecord >= block_) {
    if (!timerEnabled_) {
      timerEnabled_ = true;
      timerStartMs_ = w.Now() - timerFrozenMs_;
    }
    w.sink().Event(JobProgress{JobKind::Upgrade, uint64_t(block_) * kRecord, size, TimerMs(w)});
    retries_ = 0;
    w.SetState(kUpgRecord);
  } else {
    if (timerEnabled_) {
      timerFrozenMs_ = w.Now() - timerStartMs_;
      timerEnabled_ = false;
    }
    retries_ = 0;
    w.SetState(kUpgCommit);
  }
}

// The sending states: one register write, then the waiting state after it.
void UpgradeJob::WriteAndWait(Worker& w, uint16_t reg, uint16_t value) {
  w.sender().SendWriteRegister(reg, value);
  w.Stamp();
  w.SetState(w.state() + 1);
}

// A wait with resends. The time-out comes first: after the policy's wait the
// request goes again from `resend` until its resends are used up, then
// `giveUp` runs. True when the reply came in time.
bool UpgradeJob::Awaited(Worker& w, ResendPolicy policy, uint32_t resend, const std::function<void()>& giveUp,
                         const std::function<void()>& onTimeout) {
  if (w.TimedOut(policy.WaitMs(retries_))) {
    if (onTimeout) onTimeout();
    if (++retries_ > policy.MaxResends())
      giveUp();
    else
      w.SetState(resend);
    return false;
  }
  return w.Reply();
}

void UpgradeJob::Fail(Worker& w, JobStep step) {
  Stage(w, step);
  w.SetState(kUpgFailed);
}

void UpgradeJob::EndOrLoop(Worker& w) {
  JobFinished f;
  f.kind = JobKind::Upgrade;
  f.result = w.state() == kUpgDone ? JobResult::Ok : JobResult::Failed;
  f.elapsedMs = TimerMs(w);
  f.bytes = image_.size();
  f.path = fileName_;
  w.FinishJob(f);
  if (w.settings().autoUpgrade.load()) {
    w.SetState(kUpgAwaitRemoval);
  } else {
    w.SetState(kIdle);
    w.mailbox().Clear();
  }
}

void UpgradeJob::Step(Worker& w) {
  const uint32_t s = w.state();
  switch (s) {
    case kUpgStart: {
      block_ = 0;
      const uint32_t size = uint32_t(image_.size());
      if (size == 0) {
        if (!askedForFile_) Stage(w, JobStep::UpgradeNeedsFile);
        askedForFile_ = true;
        return;
      }
      Stage(w, JobStep::UpgradeFileName);
      const uint16_t info[5] = {0x0000, 0x0802, 0x0000, uint16_t(size >> 16), uint16_t(size & 0xFFFF)};
      w.sender().SendWriteRegisters(UPG_FILE_INFO, 5, info);
      timerStartMs_ = w.Now();
      timerFrozenMs_ = 0;
      Stage(w, JobStep::UpgradeSendingInfo);
      w.Stamp();
      w.SetState(kUpgInfoWait);
      break;
    }
    case kUpgInfoWait:
      if (w.TimedOut(kInfoTimeoutMs)) {
        Stage(w, JobStep::UpgradeNoAnswer);
        w.SetState(kUpgFailed);
      } else if (w.Reply()) {
        Stage(w, JobStep::UpgradeInfoSent);
        sector_ = 0;
        Stage(w, JobStep::UpgradeErasing);
        retries_ = 0;
        w.SetState(kUpgErase);
      } else if (w.record().exception) {
        // An answer, only not the boot loader's: "no answer" would mislead.
        Stage(w, JobStep::UpgradeRefused, w.record().exceptionCode);
        w.SetState(kUpgFailed);
      }
      break;
    case kUpgErase:
      WriteAndWait(w, UPG_ERASE_SECTOR, uint16_t(sector_));
      break;
    case kUpgEraseWait:
      if (Awaited(
              w, FullWaits(kEraseTimeoutMs, kSends), kUpgErase, [&] { w.SetState(kUpgFailed); },
              [&] { Stage(w, JobStep::UpgradeEraseRetry, sector_); })) {
        Stage(w, JobStep::UpgradeSectorErased, sector_);
        ++sector_;
        if (sector_ >= (image_.size() + kSector - 1) / kSector) {
          retries_ = 0;
          Stage(w, JobStep::UpgradeSendingImage);
          w.SetState(kUpgRecord);
        } else {
          w.SetState(kUpgErase);
        }
      }
      break;
    case kUpgRecord:
      SendRecord(w);
      break;
    case kUpgRecordWait:
      if (Awaited(
              w, {kRecordTimeoutMs, kSends}, kUpgRecord, [&] { Fail(w, JobStep::UpgradeRecordFailed); },
              [&] { Stage(w, JobStep::UpgradeRecordTimeout); }))
        RecordReply(w);
      break;
    case kUpgCommit:
      WriteAndWait(w, UPG_COMMIT, 1);
      break;
    case kUpgCommitWait:
      if (Awaited(w, FullWaits(kCommitTimeoutMs, kSends), kUpgCommit, [&] { Fail(w, JobStep::UpgradeCommitFailed); })) {
        Stage(w, JobStep::UpgradeImageSent);
        retries_ = 0;
        w.SetState(w.settings().autoUpgrade.load() ? kUpgAwaitRemoval : kUpgReset);
      }
      break;
    case kUpgReset:
      WriteAndWait(w, SYS_CMD, kSysCmdReset);
      break;
    case kUpgResetWait:
      if (Awaited(w, FullWaits(kResetTimeoutMs, kSends), kUpgReset, [&] { Fail(w, JobStep::UpgradeResetFailed); })) {
        Stage(w, JobStep::UpgradeDone);
        w.SetState(kUpgDone);
      }
      break;
    case kUpgAwaitRemoval:
      Stage(w, JobStep::UpgradeAwaitRemoval);
      retries_ = 0;
      w.SetState(kUpgRemovalProbe);
      break;
    case kUpgRemovalProbe:
    case kUpgInsertionProbe:
      w.sender().SendReadRegisters(UPG_PROBE, 1);
      w.Stamp();
      w.SetState(s + 1);
      break;
    case kUpgRemovalWait:
      if (Awaited(w, FullWaits(kProbeTimeoutMs, kSends), kUpgRemovalProbe, [&] {
            Stage(w, JobStep::UpgradeCableRemoved);
            w.SetState(kUpgAwaitInsertion);
          }))
        w.SetState(kUpgRemovalProbe);
      break;
    case kUpgAwaitInsertion:
      Stage(w, JobStep::UpgradeAwaitInsertion);
      retries_ = 0;
      w.SetState(kUpgReopen);
      break;
    case kUpgReopen:
      serial_.Reopen();
      retries_ = 0;
      w.SetState(kUpgInsertionProbe);
      break;
    case kUpgInsertionWait:
      if (Awaited(w, FullWaits(kProbeTimeoutMs, kProbeSends), kUpgInsertionProbe, [&] {
            if (w.settings().autoUpgrade.load()) {
              w.SetState(kUpgReopen);
            } else {
              w.SetState(kIdle);
              w.mailbox().Clear();
            }
          }))
        w.SetState(kUpgStart);
      break;
    case kUpgFailed:
    case kUpgDone:
      EndOrLoop(w);
      break;
    default:
      w.SetState(kIdle);
      break;
  }
}

}  // namespace korvato
