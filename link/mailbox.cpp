#include "mailbox.h"

#include <algorithm>

namespace korvato {

void Mailbox::Post(const MailboxCommand& cmd) {
  std::lock_guard lock(mutex_);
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
  slot_ = MailboxCommand{};
  posted_.store(false, std::memory_order_release);
}

void Mailbox::PostRead(uint16_t reg, uint16_t count) {
  MailboxCommand c;
  c.command = kCmdRead;
  c.reg = reg;
  c.count = count;
  Post(c);
}

void Mailbox::PostWrite(uint16_t reg, uint16_t value) {
  MailboxCommand c;
  c.command = kCmdWrite;
  c.reg = reg;
  c.value = value;
  Post(c);
}

void Mailbox::PostWriteBlock(uint16_t reg, uint16_t count, const uint16_t* values) {
  MailboxCommand c;
  c.command = kCmdWriteBlock;
  c.reg = reg;
  c.count = uint16_t(std::min<size_t>(count, kMailboxValues));
  std::copy_n(values, c.count, c.values.begin());
  Post(c);
}

void Mailbox::PostWriteCoils(uint16_t reg, uint16_t count, const uint8_t* coilBytes) {
  MailboxCommand c;
  c.command = kCmdWriteCoils;
  c.reg = reg;
  c.count = uint16_t(std::min<size_t>(count, kMailboxValues * 8));
  const size_t m = (size_t(c.count) + 7) / 8;
  for (size_t i = 0; i < m; ++i) c.values[i] = coilBytes[i];
  Post(c);
}

}  // namespace korvato
