#pragma once
// What the windows post with the job commands (the payload of the mailbox
// command). Built on the GUI thread, read on the link thread; immutable once
// posted.
#include <cstdint>
#include <string>
#include <vector>

#include "link/bytes.h"
#include "link/mailbox.h"

namespace korvato {

// Command 300: a Lua program to store (kind 0) or a Lua text to run (kind 1).
struct LuaImagePayload : JobPayload {
  Bytes image;
  uint16_t kind = 0;
  uint32_t replyTimeoutMs = 0;  // the wait for each block's reply (0: the job's own)
};

// One line of the programmer window's file list.
struct FileEntry {
  std::string name;    // empty for a folder
  std::string folder;  // absolute path inside the application directory
  std::string type;    // "Dir" for a folder, anything else for a file
};

// Command 1400: folders and files to copy into the instrument.
struct FileListPayload : JobPayload {
  std::vector<FileEntry> entries;
  std::string appDir;
  uint32_t replyTimeoutMs = 0;  // the wait for each block's reply (0: the job's own)
};

// Command 1500: read `total` bytes of target memory from `base`; the file
// lands in `appDir`.
struct ReadbackPayload : JobPayload {
  uint32_t base = 0;
  uint32_t total = 0;
  std::string appDir;
  uint32_t replyTimeoutMs = 0;  // the wait for each read's reply (0: the job's own)
};

inline constexpr uint64_t kMaxReadback = 16u * 1024 * 1024;

// A read-back of `total` bytes may start: 1 byte to 16 MB.
bool ReadbackSizeAllowed(uint64_t total);
// The range ends within the 32-bit address space (it would wrap to 0).
bool ReadbackRangeAllowed(uint32_t base, uint64_t total);

// The starts the windows call, from any thread: each posts its command with
// its payload (a later post before the worker took the slot replaces it).
// `replyTimeoutMs` replaces the job's own wait for each reply (0 keeps it).
void PostLuaImage(Mailbox& mailbox, Bytes image, uint16_t kind, RequestId id = 0, uint32_t replyTimeoutMs = 0);
void PostFileTransfer(Mailbox& mailbox, std::vector<FileEntry> entries, std::string appDir, RequestId id = 0,
                      uint32_t replyTimeoutMs = 0);
// Posts nothing and returns false when the size or the range is refused.
bool PostReadback(Mailbox& mailbox, uint32_t base, uint64_t total, std::string appDir, RequestId id = 0,
                  uint32_t replyTimeoutMs = 0);

}  // namespace korvato
