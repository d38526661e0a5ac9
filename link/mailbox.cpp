#include "mailbox.h"

#include <algorithm>
#include <utility>

namespace korvato {

// Called with the lock held.
void Mailbox::DropSlot(bool cleared) {
  if (!posted_.load(std::memory_order_acquire)) return;
  dropped_.push_back({slot_.id, slot_.command, cleared});
  hasDropped_.store(true, std::memory_order_release);
}

std::vector<DroppedCommand> Mailbox::TakeDropped() {
  std::lock_guard lock(mutex_);
  hasDropped_.store(false, std::memory_order_release);
  return std::exchange(dropped_, {});
}

void Mailbox::Post(const MailboxCommand& cmd) {
  std::lock_guard lock(mutex_);
  DropSlot(false);
  slot_ = cmd;
  posted_.store(true, std::memory_order_release);
}

std::optional<MailboxCommand> Mailbox::Take() {
  std::lock_guard lock(mutex_);
  if (!posted_.load(std::memory_order_acquire)) return std::nullopt;
  posted_.store(false, std::memory_order_release);
  MailboxCommand cmd = std::move(slot_);
  slot_.payload.reset();
  return cmd;
}

void Mailbox::Clear() {
  std::lock_guard lock(mutex_);
  DropSlot(true);
  slot_ = MailboxCommand{};
  posted_.store(false, std::memory_order_release);
}

void Mailbox::PostRead(uint16_t reg, uint16_t count, RequestId id, uint32_t timeoutMs) {
  MailboxCommand c;
  c.id = id;
  c.timeoutMs = timeoutMs;
  c.command = kCmdRead;
  c.reg = reg;
  c.count = count;
  Post(c);
}

void Mailbox::PostWrite(uint16_t reg, uint16_t value, RequestId id, uint32_t timeoutMs) {
  MailboxCommand c;
  c.id = id;
  c.timeoutMs = timeoutMs;
  c.command = kCmdWrite;
  c.reg = reg;
  c.value = value;
  Post(c);
}

void Mailbox::PostWriteBlock(uint16_t reg, uint16_t count, const uint16_t* values, RequestId id, uint32_t timeoutMs) {
  MailboxCommand c;
  c.id = id;
  c.timeoutMs = timeoutMs;
  c.command = kCmdWriteBlock;
  c.reg = reg;
  c.count = uint16_t(std::min<size_t>(count, kMailboxValues));
  std::copy_n(values, c.count, c.values.begin());
  Post(c);
}

void Mailbox::PostWriteCoils(uint16_t reg, uint16_t count, const uint8_t* coilBytes, RequestId id, uint32_t timeoutMs) {
  MailboxCommand c;
  c.id = id;
  c.timeoutMs = timeoutMs;
  c.command = kCmdWriteCoils;
  c.reg = reg;
  c.count = uint16_t(std::min<size_t>(count, kMailboxValues * 8));
  const size_t m = (size_t(c.count) + 7) / 8;
  for (size_t i = 0; i < m; ++i) c.values[i] = coilBytes[i];
  Post(c);
}

}  // namespace korvato
