#pragma once
// The block write (0x64): Lua programs to store or run, files and folders
// for the instrument's file system. Images arrive in chunks; a chunk may be
// sent again after a lost reply, so rewriting bytes already held is fine.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "fs_root.h"
#include "link/bytes.h"

namespace korvato::sim {

// Result byte of the reply.
enum BlockResult : uint8_t { kBlockAccepted = 0, kBlockSameFile = 1, kBlockRefused = 2 };

// Where a stored Lua program (kind 0) is kept.
inline constexpr const char* kStoredProgramPath = "0:/user.lua";

struct LuaImage {
  bool run;  // kind 1: run it; kind 0: it was stored, and is loaded
  Bytes text;
};

class BlockWriter {
 public:
  explicit BlockWriter(const FsRoot& fs) : fs_(fs) {}
  ~BlockWriter();

  // Takes one chunk; a Lua image completed by it is handed back in `lua`.
  uint8_t Take(uint16_t kind, uint32_t total, uint32_t offset, std::span<const uint8_t> data,
               std::optional<LuaImage>& lua);

 private:
  uint8_t TakeMemory(uint16_t kind, uint32_t total, uint32_t offset, std::span<const uint8_t> data,
                     std::optional<LuaImage>& lua);
  uint8_t TakeFile(uint32_t total, uint32_t offset, std::span<const uint8_t> data);
  uint8_t StartFile(uint32_t total, std::span<const uint8_t> data);
  uint8_t WriteFile(uint64_t at, std::span<const uint8_t> data);
  uint8_t FinishFile();
  uint8_t FinishMemory(uint16_t kind, std::optional<LuaImage>& lua);
  void DropFile();

  const FsRoot& fs_;
  // Image gathered in memory (kinds 0, 1, 8).
  int memKind_ = -1;
  uint32_t memTotal_ = 0;
  Bytes mem_;
  uint32_t memReceived_ = 0;
  // File being written (kind 7).
  int fd_ = -1;
  uint32_t fileTotal_ = 0;
  uint32_t fileSize_ = 0;
  uint32_t fileReceived_ = 0;
  Bytes fileDigest_;
  std::string filePath_, partPath_;
};

}  // namespace korvato::sim
