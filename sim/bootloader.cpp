/*
 * Gathers a firmware image in memory and writes it out on commit. Enter blanks everything,
 * WriteFileInfo sets the size, Erase frees sectors, and Record checks against both, so size and
 * erase have to come before the records they cover.
 */
#include "bootloader.h"

#include <cstdio>
#include <fstream>

#include "registers_model.h"

namespace korvato::sim {

void Bootloader::Enter() {
  active_ = true;
  size_ = 0;
  image_.assign(kFirmwareMax, 0x00);  // not erased: records need an erase first
  erased_.assign(kFirmwareMax / kSectorSize, false);
}

uint8_t Bootloader::WriteFileInfo(uint16_t offset, std::span<const uint16_t> values) {
  if (offset + values.size() > 5) return kIllegalAddress;
  for (size_t i = 0; i < values.size(); ++i) info_[offset + i] = values[i];
  // The size is high word first: 0x0001 and 0x2000 give 73728. It is worked out anew after each
  // write, so its two words may come separately.
  uint32_t size = (uint32_t(info_[3]) << 16) | info_[4];
  if (size > kFirmwareMax) return kIllegalValue;
  size_ = size;
  return kOk;
}

uint8_t Bootloader::Erase(uint16_t sector) {
  if (sector >= erased_.size()) return kIllegalValue;
  std::fill(image_.begin() + long(sector) * kSectorSize, image_.begin() + long(sector + 1) * kSectorSize, 0xFF);
  erased_[sector] = true;
  return kOk;
}

uint8_t Bootloader::Record(uint16_t record, uint16_t length, const uint8_t* payload) {
  // Record 256 starts at byte 131072, the first of sector 1.
  const uint32_t at = uint32_t(record) * 512;
  if (length > 512 || at + length > size_) return kIllegalValue;
  for (uint32_t i = 0; i < length; ++i)
    if (!erased_[(at + i) / kSectorSize]) return kDeviceFailure;  // flash not erased
  std::copy(payload, payload + length, image_.begin() + at);
  return kOk;
}

uint8_t Bootloader::Commit() {
  if (!out_.empty()) {
    // Written beside the target and renamed, so a reader never sees half an image.
    const std::string part = out_ + ".part";
    std::ofstream f(part, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(image_.data()), std::streamsize(size_));
    f.close();
    // Tested after close, so that a failed flush is seen as well.
    if (!f || std::rename(part.c_str(), out_.c_str()) != 0) {
      std::remove(part.c_str());
      return kDeviceFailure;
    }
  }
  ++commits_;
  active_ = false;
  return kOk;
}

}  // namespace korvato::sim
