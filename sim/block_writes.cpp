/*
 * Gathers images that come in chunks and acts on each once its last byte is in: Lua programs and
 * folder names are held in memory, files go to disk. Take picks the path by kind; on both, offset
 * 0 starts over and a chunk that would leave a gap is refused. The received counts are high-water
 * marks, so a repeated chunk is not counted twice. A file grows under a temporary name and gets
 * its own name only after size and MD5 agree.
 */
#include "block_writes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>

#include "link/frame.h"
#include "md5.h"

namespace korvato::sim {
namespace {

constexpr uint32_t kMaxLuaImage = 1u << 20;
constexpr uint32_t kMaxFileImage = 16777218;
constexpr size_t kFileHeaderFixed = 21;  // size(4) MD5(16) path length(1)

namespace fs = std::filesystem;

bool MakeParents(const fs::path& p) {
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  return !ec && fs::is_directory(p.parent_path(), ec);
}

}  // namespace

// A file still open here is incomplete, so its part file goes too.
BlockWriter::~BlockWriter() { DropFile(); }

uint8_t BlockWriter::Take(uint16_t kind, uint32_t total, uint32_t offset, std::span<const uint8_t> data,
                          std::optional<LuaImage>& lua) {
  switch (kind) {
    case kBlockStoreLua:
    case kBlockRunLua:
    case kBlockFolder:
      return TakeMemory(kind, total, offset, data, lua);
    case kBlockFile:
      return TakeFile(total, offset, data);
    default:
      return kBlockRefused;
  }
}

uint8_t BlockWriter::TakeMemory(uint16_t kind, uint32_t total, uint32_t offset, std::span<const uint8_t> data,
                                std::optional<LuaImage>& lua) {
  if (offset == 0) {
    if (total > kMaxLuaImage) return kBlockRefused;
    memKind_ = kind;
    memTotal_ = total;
    mem_.assign(total, 0);
    memReceived_ = 0;
  } else if (memKind_ != int(kind) || memTotal_ != total || offset > memReceived_) {
    return kBlockRefused;  // a chunk of no image we know, or a gap
  }
  // Keeps the copy below inside mem_, which has exactly memTotal_ bytes.
  if (uint64_t(offset) + data.size() > memTotal_) return kBlockRefused;
  std::copy(data.begin(), data.end(), mem_.begin() + offset);
  // With 300 bytes held, 100 bytes sent again at offset 100 leave the count at 300, not 400.
  memReceived_ = std::max<uint32_t>(memReceived_, offset + uint32_t(data.size()));
  // An image of total 0 is complete with its first, empty chunk.
  return memReceived_ == memTotal_ ? FinishMemory(kind, lua) : uint8_t(kBlockAccepted);
}

uint8_t BlockWriter::FinishMemory(uint16_t kind, std::optional<LuaImage>& lua) {
  Bytes image = std::move(mem_);
  // No kind equals -1, so chunks above offset 0 are refused until a new image starts.
  memKind_ = -1;
  mem_.clear();
  if (kind == kBlockFolder) {
    // The folder's path ends at the first zero byte, or at the image's end if there is none.
    std::string path(image.begin(), std::find(image.begin(), image.end(), uint8_t(0)));
    auto dir = fs_.Resolve(path);
    if (!dir) return kBlockRefused;
    std::error_code ec;
    fs::create_directories(*dir, ec);
    return fs::is_directory(*dir, ec) ? kBlockAccepted : kBlockRefused;
  }
  if (kind == kBlockStoreLua) {
    // This fixed path names drive 0 and has no "..", so Resolve gives a value here.
    auto path = fs_.Resolve(kStoredProgramPath);
    std::ofstream out(*path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    if (!out.flush()) return kBlockRefused;
  }
  lua = LuaImage{kind == kBlockRunLua, std::move(image)};
  return kBlockAccepted;
}

uint8_t BlockWriter::TakeFile(uint32_t total, uint32_t offset, std::span<const uint8_t> data) {
  if (offset == 0) return StartFile(total, data);
  // Later chunks carry the position in the file content.
  if (fd_ < 0 || total != fileTotal_ || offset > fileReceived_ || uint64_t(offset) + data.size() > fileSize_)
    return kBlockRefused;
  return WriteFile(offset, data);
}

// The first chunk leads with size, MD5 and path, and any content after them is written at once. A
// file still in progress is given up first, even if the new header turns out to be refused.
uint8_t BlockWriter::StartFile(uint32_t total, std::span<const uint8_t> data) {
  DropFile();
  if (data.size() < kFileHeaderFixed) return kBlockRefused;
  const size_t pathLen = data[20];
  const size_t header = kFileHeaderFixed + pathLen;
  if (data.size() < header) return kBlockRefused;
  // The total counts the header, the size only the content: an 8-byte path makes a header of 29,
  // so 100 bytes of content need a total of 129.
  const uint32_t size = GetU32(data.data());
  if (total > kMaxFileImage || uint64_t(header) + size != total) return kBlockRefused;
  auto path = fs_.Resolve(std::string(data.begin() + kFileHeaderFixed, data.begin() + long(header)));
  if (!path || *path == fs_.root()) return kBlockRefused;
  const Bytes digest(data.begin() + 4, data.begin() + 20);
  // When the target already has this content nothing is opened, so the sender has no further
  // chunks to send.
  if (auto held = Md5OfFile(*path);
      held && held->second == size && std::equal(digest.begin(), digest.end(), held->first.begin()))
    return kBlockSameFile;
  if (!MakeParents(*path)) return kBlockRefused;
  filePath_ = path->string();
  // The part file sits in the target's own folder, so that the rename stays within one file
  // system.
  std::string part = ".";
  part += path->filename().string();
  part += ".part";
  partPath_ = (path->parent_path() / part).string();
  fd_ = ::open(partPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) return kBlockRefused;
  fileTotal_ = total;
  fileSize_ = size;
  fileReceived_ = 0;
  fileDigest_ = digest;
  // An empty file is finished by this call: nothing is written, and 0 received equals size 0.
  return WriteFile(0, data.subspan(header));
}

uint8_t BlockWriter::WriteFile(uint64_t at, std::span<const uint8_t> data) {
  size_t done = 0;
  // pwrite may take fewer bytes than asked, so the loop goes on from where it stopped.
  while (done < data.size()) {
    ssize_t n = ::pwrite(fd_, data.data() + done, data.size() - done, off_t(at + done));
    if (n <= 0) {
      DropFile();
      return kBlockRefused;
    }
    done += size_t(n);
  }
  fileReceived_ = std::max<uint32_t>(fileReceived_, uint32_t(at + data.size()));
  return fileReceived_ == fileSize_ ? FinishFile() : uint8_t(kBlockAccepted);
}

// The file is closed before it is hashed, so a late write error reported by close counts as a
// failure. With fd_ at -1, a later DropFile leaves the renamed file alone.
uint8_t BlockWriter::FinishFile() {
  bool ok = ::close(fd_) == 0;
  fd_ = -1;
  // A file whose content does not match its digest is not kept.
  auto got = Md5OfFile(partPath_);
  ok = ok && got && got->second == fileSize_ && std::equal(fileDigest_.begin(), fileDigest_.end(), got->first.begin());
  ok = ok && ::rename(partPath_.c_str(), filePath_.c_str()) == 0;
  if (!ok) ::unlink(partPath_.c_str());
  return ok ? kBlockAccepted : kBlockRefused;
}

void BlockWriter::DropFile() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(partPath_.c_str());
  fd_ = -1;
}

}  // namespace korvato::sim
