#pragma once
// States 2000–2099: a firmware image through the instrument's boot loader
// over the USB serial port: file information, sector erase, 512-byte records,
// commit and reset. With auto-upgrade on it loops: wait for the cable to go,
// for the next instrument to come, and upgrade that one with the same image.
#include <functional>
#include <string>

#include "link/limits.h"
#include "link/worker.h"
#include "resend_policy.h"
#include "platform.h"

namespace korvato {

enum UpgradeState : uint32_t {
  kUpgStart = kUpgradeStates.first,
  kUpgInfoWait = 2001,
  kUpgErase = 2002,
  kUpgEraseWait = 2003,
  kUpgRecord = 2004,
  kUpgRecordWait = 2005,
  kUpgCommit = 2006,
  kUpgCommitWait = 2007,
  kUpgReset = 2008,
  kUpgResetWait = 2009,
  kUpgAwaitRemoval = 2020,
  kUpgRemovalProbe = 2021,
  kUpgRemovalWait = 2022,
  kUpgAwaitInsertion = 2023,
  kUpgReopen = 2024,
  kUpgInsertionProbe = 2025,
  kUpgInsertionWait = 2026,
  kUpgFailed = 2098,
  kUpgDone = 2099,
};
static_assert(kUpgradeStates.Holds(kUpgDone), "the job's states stay in its range");

class UpgradeJob : public JobMachine {
 public:
  explicit UpgradeJob(SerialControl& serial) : serial_(serial) {}

  // On the link thread, before the state is set to 2000. An image over 2 MB
  // is refused (false) and the job then asks for a file.
  bool SetImage(Bytes image, std::string fileName);
  size_t imageSize() const { return image_.size(); }

  void Step(Worker& worker) override;

 private:
  void Stage(Worker& w, JobStep step, uint64_t number = 0);
  void SendRecord(Worker& w);
  void RecordReply(Worker& w);
  void EndOrLoop(Worker& w);
  void WriteAndWait(Worker& w, uint16_t reg, uint16_t value);
  bool Awaited(Worker& w, ResendPolicy policy, uint32_t resend, const std::function<void()>& giveUp,
               const std::function<void()>& onTimeout = {});
  void Fail(Worker& w, JobStep step);
  uint32_t TimerMs(Worker& w) const;

  SerialControl& serial_;
  Bytes image_;
  std::string fileName_;
  bool askedForFile_ = false;
  uint32_t block_ = 0;
  uint32_t sector_ = 0;
  int retries_ = 0;
  // TimerUpgrade: counts seconds while enabled; its count starts at 0 when
  // an upgrade starts.
  bool timerEnabled_ = true;
  uint32_t timerStartMs_ = 0;
  uint32_t timerFrozenMs_ = 0;
};

}  // namespace korvato
