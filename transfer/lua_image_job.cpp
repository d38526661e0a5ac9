#include "lua_image_job.h"

#include <algorithm>

#include "job_helpers.h"

namespace korvato {
namespace {
constexpr uint32_t kLuaChunk = 1024;
constexpr uint32_t kLuaTimeoutMs = 501;
}  // namespace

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
      if (w.SinceStamp() >= kLuaTimeoutMs) {
        w.SetState(kIdle);
        if (job_->kind == kBlockRunLua) w.sink().Log(LogBox::MemoLuaOut, "通信超时，下载失败");
        job_.reset();
      }
      break;
    case kLuaDone:
      if (job_->kind == kBlockStoreLua) w.sink().Log(LogBox::MemoLuaOut, "下载成功");
      job_.reset();
      w.SetState(kIdle);
      break;
    default:
      job_.reset();
      w.SetState(kIdle);
      break;
  }
}

}  // namespace korvato
