#include "worker.h"

#include <algorithm>

#include "registers.h"

namespace korvato {
namespace {

bool In(uint32_t s, uint32_t lo, uint32_t hi) { return s >= lo && s <= hi; }

bool InJobRange(uint32_t s) { return In(s, 300, 398) || In(s, 1400, 1599) || In(s, 2000, 2099); }

}  // namespace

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
    SetState(page_ < firstPage + Depth() / 256 ? state() - 1 : nextState);
  }
  if (SinceStamp() > timeoutMs) SetState(kIdle);
}

void Worker::StepIdle() {
  if (auto cmd = mailbox_.Take()) {
    taken_ = std::move(*cmd);
    record_.start = taken_.reg;
    record_.single = taken_.value;
    record_.count = taken_.count;
    record_.values = taken_.values;
    SetState(taken_.command);
  } else if (settings_.autoReadWave.load()) {
    SetState(kCaptureWait);
  }
}

void Worker::SendPosted() {
  switch (state()) {
    case kCmdRead:
      sender_.SendReadRegisters(record_.start, record_.count);
      break;
    case kCmdWrite:
      sender_.SendWriteRegister(record_.start, record_.single);
      break;
    case kCmdWriteBlock:
      sender_.SendWriteRegisters(record_.start, record_.count, record_.values.data());
      break;
    case kCmdWriteCoils: {
      std::array<uint8_t, kMailboxValues> bytes{};
      const size_t m = std::min<size_t>((size_t(record_.count) + 7) / 8, bytes.size());
      for (size_t i = 0; i < m; ++i) bytes[i] = uint8_t(record_.values[i]);
      sender_.SendWriteCoils(record_.start, record_.count, bytes.data());
      break;
    }
  }
  SetState(state() + 1);
  Stamp();
}

void Worker::AbandonWait() {
  if (InJobRange(state())) return;
  SetState(kIdle);
  lastSendState_ = kIdle;
}

void Worker::QueueImmediate(ImmediateSend send) {
  if (immediate_.size() >= kMaxImmediate) immediate_.pop_front();
  immediate_.push_back(std::move(send));
}

void Worker::WorkerStateStep() {
  if (holdForImmediate_) {
    if (!Reply() && Elapsed(clock_.NowMs(), holdStamp_) <= kImmediateReplyMs) return;
    holdForImmediate_ = false;
  }
  if (!immediate_.empty() && !AwaitingReply()) {
    ImmediateSend send = std::move(immediate_.front());
    immediate_.pop_front();
    const uint64_t before = sender_.requests();
    send(sender_);
    if (sender_.requests() != before) {
      holdForImmediate_ = true;
      holdStamp_ = clock_.NowMs();
      return;
    }
  }
  const uint64_t before = sender_.requests();
  StepMachine();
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
      sink_.CaptureComplete();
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
      if (Reply()) SetState(kIdle);
      if (SinceStamp() > 1000) SetState(kIdle);
      break;
    case kCmdWriteBlock + 1:
      if (Reply()) {
        SetState(kIdle);
        if (settings_.clockSyncArmed.exchange(false)) sink_.Log(LogBox::MemoLuaOut, "写寄存器成功");
      }
      if (SinceStamp() > 1000) SetState(kIdle);
      break;
    case kCmdSearch:
      sender_.BroadcastReadRegisters(kEveryInstrument, kIdentityBlock.start, kIdentityBlock.count);
      SetState(kCmdSearch + 1);
      Stamp();
      break;
    case kCmdSearch + 1:
      if (SinceStamp() > 100) SetState(kIdle);
      break;
    default:
      // A state nobody owns (a stopped job, a stray command number) returns
      // to idle instead of sticking.
      SetState(kIdle);
      break;
  }
}

}  // namespace korvato
