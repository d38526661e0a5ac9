#include "payloads.h"

namespace korvato {

bool ReadbackSizeAllowed(uint64_t total) { return total != 0 && total <= kMaxReadback; }

namespace {

void PostJob(Mailbox& mailbox, uint32_t command, std::shared_ptr<const JobPayload> payload, RequestId id) {
  MailboxCommand c;
  c.command = command;
  c.id = id;
  c.payload = std::move(payload);
  mailbox.Post(c);
}

}  // namespace

void PostLuaImage(Mailbox& mailbox, Bytes image, uint16_t kind, RequestId id) {
  auto p = std::make_shared<LuaImagePayload>();
  p->image = std::move(image);
  p->kind = kind;
  PostJob(mailbox, kCmdLuaImage, std::move(p), id);
}

void PostFileTransfer(Mailbox& mailbox, std::vector<FileEntry> entries, std::string appDir, RequestId id) {
  auto p = std::make_shared<FileListPayload>();
  p->entries = std::move(entries);
  p->appDir = std::move(appDir);
  PostJob(mailbox, kCmdFileTransfer, std::move(p), id);
}

bool PostReadback(Mailbox& mailbox, uint32_t base, uint64_t total, std::string appDir, RequestId id) {
  if (!ReadbackSizeAllowed(total)) return false;
  auto p = std::make_shared<ReadbackPayload>();
  p->base = base;
  p->total = uint32_t(total);
  p->appDir = std::move(appDir);
  PostJob(mailbox, kCmdReadback, std::move(p), id);
  return true;
}

}  // namespace korvato
