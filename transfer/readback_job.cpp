#include "readback_job.h"

#include <algorithm>
#include <cstdio>

#include "job_helpers.h"

namespace korvato {
namespace {

constexpr uint32_t kReadChunk = 1024;
constexpr uint32_t kReadTimeoutMs = 1001;
constexpr int kReadSends = 4;  // misses of the whole job before it gives up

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
void ReadbackJob::Miss(Worker& w) {
  if (++retries_ < kReadSends) {
    w.SetState(kReadSend);
    return;
  }
  w.sink().SetLabel(kTransFileLabel, "通信超时 ");
  w.sink().Log(LogBox::MemoLuaOut, "通信超时 ");
  Finish(w);
}

void ReadbackJob::Save(Worker& w) {
  std::string dir = job_->appDir;
  while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  const std::string path = dir + "/" + ReadbackFileName(job_->base, job_->total);
  if (files_.WriteFileAtomic(path, data_.data(), job_->total))
    w.sink().Log(LogBox::MemoLuaOut, "保存到文件: " + path);
  else
    w.sink().Log(LogBox::MemoLuaOut, "保存文件失败: " + path);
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
      const std::string refusal = ReadbackSizeRefusal(job_->total);
      if (!refusal.empty()) {
        w.sink().Log(LogBox::MemoLuaOut, refusal);
        Finish(w);
        return;
      }
      w.instrument().blockResult = 0;
      offset_ = 0;
      data_.assign((job_->total + kReadChunk - 1) / kReadChunk * kReadChunk, 0);
      w.sink().Progress(0);
      startMs_ = w.Now();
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
        const auto& scratch = w.instrument().transfer;
        std::copy_n(scratch.begin(), kReadChunk, data_.begin() + offset_);
        offset_ += kReadChunk;
        w.sink().Progress(int(uint64_t(std::min(offset_, job_->total)) * 100 / job_->total));
        w.SetState(offset_ < job_->total ? kReadSend : kReadDone);
      } else if (w.SinceStamp() >= kReadTimeoutMs) {
        Miss(w);
      }
      break;
    case kReadDone: {
      const std::string text =
          "传输成功 (" + Seconds(w.Now() - startMs_) + " s) " + std::to_string(job_->total / 1024) + "KB";
      ReportTransferDone(w, text);
      Save(w);
      Finish(w);
      break;
    }
    default:
      Finish(w);
      break;
  }
}

}  // namespace korvato
