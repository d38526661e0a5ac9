#include "payloads.h"

namespace korvato {

bool ReadbackSizeAllowed(uint64_t total) { return total != 0 && total <= kMaxReadback; }

bool ReadbackRangeAllowed(uint32_t base, uint64_t total) { return uint64_t(base) + total <= 0x100000000ull; }

namespace {

void PostJob(Mailbox& mailbox, uint32_t command, std::shared_ptr<const JobPayload> payload, RequestId id) {
  MailboxCommand c;
  c.command = command;
  c.id = id;
  c.payload = std::move(payload);
  mailbox.Post(c);
}

}  // namespace

void PostLuaImage(Mailbox& mailbox, Bytes image, uint16_t kind, RequestId id, uint32_t replyTimeoutMs) {
  auto p = std::make_shared<LuaImagePayload>();
  p->image = std::move(image);
  p->kind = kind;
  p->replyTimeoutMs = replyTimeoutMs;
  PostJob(mailbox, kCmdLuaImage, std::move(p), id);
}

void PostFileTransfer(Mailbox& mailbox, std::vector<FileEntry> entries, std::string appDir, RequestId id,
                      uint32_t replyTimeoutMs) {
  auto p = std::make_shared<FileListPayload>();
  p->entries = std::move(entries);
  p->appDir = std::move(appDir);
  p->replyTimeoutMs = replyTimeoutMs;
  PostJob(mailbox, kCmdFileTransfer, std::move(p), id);
}

bool PostReadback(Mailbox& mailbox, uint32_t base, uint64_t total, std::string appDir, RequestId id,
                  uint32_t replyTimeoutMs) {
  if (!ReadbackSizeAllowed(total) || !ReadbackRangeAllowed(base, total)) return false;
  auto p = std::make_shared<ReadbackPayload>();
  p->base = base;
  p->total = uint32_t(total);
  p->appDir = std::move(appDir);
  p->replyTimeoutMs = replyTimeoutMs;
  PostJob(mailbox, kCmdReadback, std::move(p), id);
  return true;
}

}  // namespace korvato
