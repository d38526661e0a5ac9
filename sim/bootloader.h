#pragma once
// The boot loader that SYS_CMD = 2 enters: it takes the file information,
// erases 128 KB sectors, stores 512-byte records and, on commit, writes the
// image out and restarts into it.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "link/bytes.h"

namespace korvato::sim {

inline constexpr uint32_t kFirmwareMax = 2097152;
inline constexpr uint32_t kSectorSize = 131072;

class Bootloader {
 public:
  explicit Bootloader(std::string firmwareOut) : out_(std::move(firmwareOut)) {}

  bool Active() const { return active_; }
  void Enter();
  void Leave() { active_ = false; }

  // Each returns a Modbus exception code, 0 when taken.
  uint8_t WriteFileInfo(uint16_t offset, std::span<const uint16_t> values);
  uint8_t Erase(uint16_t sector);
  uint8_t Record(uint16_t record, uint16_t length, const uint8_t* payload);
  // Writes the image to the output file (if any) and leaves the boot loader.
  uint8_t Commit();

  uint32_t ImageSize() const { return size_; }
  const Bytes& Image() const { return image_; }
  int Commits() const { return commits_; }

 private:
  std::string out_;
  bool active_ = false;
  uint16_t info_[5] = {};
  uint32_t size_ = 0;
  Bytes image_;
  std::vector<bool> erased_;
  int commits_ = 0;
};

}  // namespace korvato::sim
