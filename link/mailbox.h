#pragma once
// The one-slot command mailbox. Windows post from the GUI thread, the worker
// takes the slot on the link thread when it is idle; a later post before the
// worker took the slot replaces the earlier one.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "events.h"
#include "limits.h"
#include "request.h"

namespace korvato {

// Mailbox command numbers: the worker state each command starts from.
enum Command : uint32_t {
  kCmdLuaImage = 300,
  kCmdRead = 1000,
  kCmdWrite = 1100,
  kCmdWriteBlock = 1200,
  kCmdWriteCoils = 1300,
  kCmdFileTransfer = 1400,
  kCmdReadback = 1500,
  kCmdSearch = 4000,
};

// Data a job command brings along (an image, a file list …); the job that
// takes the command knows its concrete type.
struct JobPayload {
  virtual ~JobPayload() = default;
};

struct MailboxCommand {
  uint32_t command = 0;
  RequestId id = 0;  // who waits for its completion (0: nobody)
  Request request;   // a single request's frame and its reply wait
  std::shared_ptr<const JobPayload> payload;
};

// The worker state a request posted to the mailbox starts from: the
// broadcast forms and the Lua text share the states of the read and the
// block write, whose send and wait they follow.
uint32_t CommandOf(Request::Kind kind);

// A command that left the slot without being taken: replaced by a later
// post, or cleared.
struct DroppedCommand {
  RequestId id = 0;
  uint32_t command = 0;
  bool cleared = false;
};

class Mailbox {
 public:
  void Post(const MailboxCommand& cmd);
  bool Posted() const { return posted_.load(std::memory_order_acquire); }
  // Takes the waiting command, if any, and frees the slot.
  std::optional<MailboxCommand> Take();
  // Clears the command and the posted flag.
  void Clear();
  // The commands that were replaced or cleared since the last call, oldest
  // first, so their callers learn what became of them.
  std::vector<DroppedCommand> TakeDropped();
  bool HasDropped() const { return hasDropped_.load(std::memory_order_acquire); }

  // A single request; its timeoutMs 0: the command's own wait for its reply.
  void Post(Request request, RequestId id = 0);
  void PostRead(uint16_t reg, uint16_t count, RequestId id = 0, uint32_t timeoutMs = 0);
  void PostWrite(uint16_t reg, uint16_t value, RequestId id = 0, uint32_t timeoutMs = 0);
  void PostWriteBlock(uint16_t reg, uint16_t count, const uint16_t* values, RequestId id = 0, uint32_t timeoutMs = 0);
  void PostWriteCoils(uint16_t reg, uint16_t count, const uint8_t* coilBytes, RequestId id = 0, uint32_t timeoutMs = 0);

 private:
  void DropSlot(bool cleared);

  mutable std::mutex mutex_;
  MailboxCommand slot_;
  std::atomic<bool> posted_{false};
  std::vector<DroppedCommand> dropped_;
  std::atomic<bool> hasDropped_{false};
};

}  // namespace korvato
