#include "lua_image_job.h"

#include <algorithm>

#include "job_helpers.h"

namespace korvato {
namespace {
constexpr uint32_t kLuaChunk = 1024;
constexpr uint32_t kLuaTimeoutMs = 501;
}  // namespace

void LuaImageJob::End(Worker& w, JobResult result) {
  JobFinished f;
  f.kind = JobKind::LuaImage;
  f.result = result;
  f.bytes = job_->image.size();
  f.imageKind = job_->kind;
  w.FinishJob(f);
  job_.reset();
  w.SetState(kIdle);
}

void LuaImageJob::Step(Worker& w) {
  if (!HoldJob(w, kLuaStart, job_)) return;
  switch (w.state()) {
    case kLuaStart:
      offset_ = 0;
      w.SetState(kLuaSend);
      break;
    case kLuaSend: {
      const uint32_t length = uint32_t(job_->image.size());
      chunk_ = length <= kLuaChunk ? length : std::min(length - offset_, kLuaChunk);
      w.sender().SendBlockWrite(job_->kind, length, offset_, chunk_, job_->image.data() + offset_);
      w.Stamp();
      w.SetState(kLuaWait);
      break;
    }
    case kLuaWait:
      if (w.Reply()) {
        offset_ += chunk_;
        w.SetState(offset_ < job_->image.size() ? kLuaSend : kLuaDone);
      }
      if (w.Waited(job_->replyTimeoutMs ? job_->replyTimeoutMs : kLuaTimeoutMs)) End(w, JobResult::TimedOut);
      break;
    case kLuaDone:
      End(w, JobResult::Ok);
      break;
    default:
      job_.reset();
      w.SetState(kIdle);
      break;
  }
}

}  // namespace korvato
