/*
 * Hands one command at a time from the posting threads to the worker and remembers those that were
 * never taken. The slot and the dropped list change only under the mutex; the two atomic flags
 * mirror them so that Posted and HasDropped can be polled without locking. The helpers for single
 * requests all end in the Post that fills the slot.
 */
#include "mailbox.h"

#include <algorithm>
#include <utility>

namespace korvato {

// Called with the lock held.
void Mailbox::DropSlot(bool cleared) {
  // A slot already emptied by Take leaves no record, so a command is reported either as taken or
  // as dropped.
  if (!posted_.load(std::memory_order_acquire)) return;
  dropped_.push_back({slot_.id, slot_.command, cleared});
  hasDropped_.store(true, std::memory_order_release);
}

std::vector<DroppedCommand> Mailbox::TakeDropped() {
  std::lock_guard lock(mutex_);
  // Lowered under the same lock that empties the list, so a later drop raises it again and is not
  // missed.
  hasDropped_.store(false, std::memory_order_release);
  return std::exchange(dropped_, {});
}

void Mailbox::Post(const MailboxCommand& cmd) {
  std::lock_guard lock(mutex_);
  // Must run before the slot is overwritten, since it copies the old command's id and number from
  // there.
  DropSlot(false);
  slot_ = cmd;
  posted_.store(true, std::memory_order_release);
}

std::optional<MailboxCommand> Mailbox::Take() {
  std::lock_guard lock(mutex_);
  if (!posted_.load(std::memory_order_acquire)) return std::nullopt;
  posted_.store(false, std::memory_order_release);
  MailboxCommand cmd = std::move(slot_);
  slot_ = MailboxCommand{};
  return cmd;
}

void Mailbox::Clear() {
  std::lock_guard lock(mutex_);
  // Comes before the flag is lowered; with the flag down DropSlot would record nothing.
  DropSlot(true);
  slot_ = MailboxCommand{};
  posted_.store(false, std::memory_order_release);
}

uint32_t CommandOf(Request::Kind kind) {
  switch (kind) {
    case Request::Kind::Read:
    case Request::Kind::BroadcastRead:
      return kCmdRead;
    case Request::Kind::Write:
      return kCmdWrite;
    case Request::Kind::WriteCoils:
      return kCmdWriteCoils;
    case Request::Kind::WriteBlock:
    case Request::Kind::BroadcastWrite:
    case Request::Kind::LuaText:
      return kCmdWriteBlock;
  }
  return kCmdWriteBlock;
}

void Mailbox::Post(Request request, RequestId id) {
  MailboxCommand c;
  // The kind is read before the request is moved away below.
  c.command = CommandOf(request.kind);
  c.id = id;
  c.request = std::move(request);
  Post(c);
}

void Mailbox::PostRead(uint16_t reg, uint16_t count, RequestId id, uint32_t timeoutMs) {
  Request r = Request::Read(reg, count);
  r.timeoutMs = timeoutMs;
  Post(std::move(r), id);
}

void Mailbox::PostWrite(uint16_t reg, uint16_t value, RequestId id, uint32_t timeoutMs) {
  Request r = Request::Write(reg, value);
  r.timeoutMs = timeoutMs;
  Post(std::move(r), id);
}

void Mailbox::PostWriteBlock(uint16_t reg, uint16_t count, const uint16_t* values, RequestId id, uint32_t timeoutMs) {
  Request r = Request::WriteBlock(reg, {values, count});
  r.timeoutMs = timeoutMs;
  Post(std::move(r), id);
}

void Mailbox::PostWriteCoils(uint16_t reg, uint16_t count, const uint8_t* coilBytes, RequestId id, uint32_t timeoutMs) {
  // Eight coils fit a byte, rounded up: 8 coils need 1 byte, 10 need 2.
  Request r = Request::WriteCoils(reg, count, {coilBytes, (size_t(count) + 7) / 8});
  r.timeoutMs = timeoutMs;
  Post(std::move(r), id);
}

}  // namespace korvato
