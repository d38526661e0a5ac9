#pragma once
// States 1500–1505: target memory, as the instrument reads it, into the file
// "read_0x%08X_%dkB" of the application directory, in reads of 1024 bytes.
#include <memory>
#include <string>

#include "link/worker.h"
#include "payloads.h"
#include "resend_policy.h"
#include "platform.h"

namespace korvato {

enum ReadbackState : uint32_t {
  kReadStart = kReadbackStates.first,
  kReadPrepare = 1501,
  kReadBegin = 1502,
  kReadSend = 1503,
  kReadWait = 1504,
  kReadDone = 1505,
};
static_assert(kReadbackStates.Holds(kReadDone), "the job's states stay in its range");

// "read_0x08000000_64kB" for 64 KB from 0x08000000.
std::string ReadbackFileName(uint32_t base, uint32_t total);

class ReadbackJob : public JobMachine {
 public:
  explicit ReadbackJob(FileAccess& files) : files_(files) {}
  void Step(Worker& worker) override;

 private:
  void SendChunk(Worker& w);
  bool ChunkStored(Worker& w) const;
  void Miss(Worker& w);
  ResendPolicy Policy() const;
  void Save(Worker& w);
  void End(Worker& w, JobResult result, const std::string& path = {}, const std::string& reason = {});
  void Finish(Worker& w);

  FileAccess& files_;
  std::shared_ptr<const ReadbackPayload> job_;
  Bytes data_;
  uint32_t offset_ = 0;
  uint32_t startMs_ = 0;
  int retries_ = 0;
};

}  // namespace korvato
