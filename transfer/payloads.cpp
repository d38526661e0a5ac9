#include "payloads.h"

namespace korvato {

std::string ReadbackSizeRefusal(uint64_t total) {
  if (total == 0 || total > kMaxReadback) return "读取大小须在1KB到16384KB之间";
  return {};
}

namespace {

void PostJob(Mailbox& mailbox, uint32_t command, std::shared_ptr<const JobPayload> payload) {
  MailboxCommand c;
  c.command = command;
  c.payload = std::move(payload);
  mailbox.Post(c);
}

}  // namespace

void PostLuaImage(Mailbox& mailbox, Bytes image, uint16_t kind) {
  auto p = std::make_shared<LuaImagePayload>();
  p->image = std::move(image);
  p->kind = kind;
  PostJob(mailbox, kCmdLuaImage, std::move(p));
}

void PostFileTransfer(Mailbox& mailbox, std::vector<FileEntry> entries, std::string appDir) {
  auto p = std::make_shared<FileListPayload>();
  p->entries = std::move(entries);
  p->appDir = std::move(appDir);
  PostJob(mailbox, kCmdFileTransfer, std::move(p));
}

std::string PostReadback(Mailbox& mailbox, uint32_t base, uint64_t total, std::string appDir) {
  std::string refusal = ReadbackSizeRefusal(total);
  if (!refusal.empty()) return refusal;
  auto p = std::make_shared<ReadbackPayload>();
  p->base = base;
  p->total = uint32_t(total);
  p->appDir = std::move(appDir);
  PostJob(mailbox, kCmdReadback, std::move(p));
  return {};
}

}  // namespace korvato
