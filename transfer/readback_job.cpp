#include "readback_job.h"

#include <algorithm>
#include <cstdio>

#include "job_helpers.h"

namespace korvato {
namespace {

constexpr uint32_t kReadChunk = 1024;
constexpr uint32_t kReadTimeoutMs = 1001;
constexpr int kReadSends = 4;  // full waits of one block before the job gives up

}  // namespace

std::string ReadbackFileName(uint32_t base, uint32_t total) {
  char name[48];
  std::snprintf(name, sizeof name, "read_0x%08X_%ukB", base, total / 1024);
  return name;
}

// Each reply lands at the front of the transfer buffer (the decoder's base is
// set to the address asked for), so a reply for another address can never
// overwrite data already taken; the job keeps the data in its own buffer.
void ReadbackJob::SendChunk(Worker& w) {
  w.instrument().blockResult = 0;
  w.instrument().lastMemoryReply = {};
  const uint32_t address = job_->base + offset_;
  w.instrument().readbackBase = address;
  w.sender().SendMemoryRead(address, kReadChunk);
  w.Stamp();
  w.SetState(kReadWait);
}

// Only a reply for the very address asked, carrying the whole chunk, counts.
bool ReadbackJob::ChunkStored(Worker& w) const {
  const auto& r = w.instrument().lastMemoryReply;
  return r.stored && r.index == 0 && r.count >= kReadChunk;
}

// A time-out, or a reply the decoder refused (non-zero status, address out of
// range): both count against the job's retries.
// Each block has its own count: scattered losses over a long read do not add
// up, while a dead link still ends the job after the same time.
void ReadbackJob::Miss(Worker& w) {
  w.replyLoss.Note(true);
  if (++retries_ <= Policy().MaxResends()) {
    w.SetState(kReadSend);
    return;
  }
  End(w, JobResult::TimedOut);
}

ResendPolicy ReadbackJob::Policy() const {
  return {job_->replyTimeoutMs ? job_->replyTimeoutMs : kReadTimeoutMs, kReadSends};
}

// The data is the job's result: a file that cannot be written fails it.
void ReadbackJob::Save(Worker& w) {
  std::string dir = job_->appDir;
  while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  const std::string path = dir + "/" + ReadbackFileName(job_->base, job_->total);
  const std::string failure = files_.WriteFileAtomic(path, data_.data(), job_->total);
  End(w, failure.empty() ? JobResult::Ok : JobResult::SaveFailed, path, failure);
}

void ReadbackJob::End(Worker& w, JobResult result, const std::string& path, const std::string& reason) {
  JobFinished f;
  f.kind = JobKind::Readback;
  f.result = result;
  f.elapsedMs = w.Now() - startMs_;
  f.bytes = job_->total;
  f.path = path;
  f.reason = reason;
  w.FinishJob(f);
  Finish(w);
}

void ReadbackJob::Finish(Worker& w) {
  w.SetState(kIdle);
  data_ = Bytes();
  job_.reset();
}

void ReadbackJob::Step(Worker& w) {
  if (!HoldJob(w, kReadStart, job_)) return;
  switch (w.state()) {
    case kReadStart: {
      // The window refuses these before posting; a job that got here anyway
      // must not divide by a total of 0 or read past the buffer.
      if (!ReadbackSizeAllowed(job_->total) || !ReadbackRangeAllowed(job_->base, job_->total)) {
        startMs_ = w.Now();
        End(w, JobResult::Refused);
        return;
      }
      w.instrument().blockResult = 0;
      offset_ = 0;
      data_.assign((job_->total + kReadChunk - 1) / kReadChunk * kReadChunk, 0);
      startMs_ = w.Now();
      w.sink().Event(JobProgress{JobKind::Readback, 0, job_->total, 0});
      w.SetState(kReadPrepare);
      break;
    }
    case kReadPrepare:
      w.SetState(kReadBegin);
      break;
    case kReadBegin:
      retries_ = 0;
      w.SetState(kReadSend);
      break;
    case kReadSend:
      SendChunk(w);
      break;
    case kReadWait:
      if (w.Reply()) {
        if (!ChunkStored(w)) {
          Miss(w);
          return;
        }
        w.replyLoss.Note(false);
        retries_ = 0;
        const auto& scratch = w.instrument().transfer;
        std::copy_n(scratch.begin(), kReadChunk, data_.begin() + offset_);
        offset_ += kReadChunk;
        w.sink().Event(JobProgress{JobKind::Readback, std::min(offset_, job_->total), job_->total, w.Now() - startMs_});
        w.SetState(offset_ < job_->total ? kReadSend : kReadDone);
      } else if (w.Waited(Policy().WaitMs(retries_))) {
        Miss(w);
      }
      break;
    case kReadDone:
      Save(w);
      break;
    default:
      Finish(w);
      break;
  }
}

}  // namespace korvato
