#pragma once
// The memory an algorithm image programs, as its device-description record
// says: the FlashDevice record (section "DevDscr") or an external loader's
// StorageInfo record (section "DevInfo") of the ELF file. The programmer
// checks a data file against it before it writes a job.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvato {

struct FlashRecord {
  std::string name;      // DevName, as the image spells it
  uint32_t address = 0;  // DevAdr
  uint64_t size = 0;     // szDev, bytes
};

// Nothing when the file cannot be read or holds no readable record (not an
// ELF32 little-endian file, no such section, a record cut short). Reads
// at most a few MB: an image is a few KB.
std::optional<FlashRecord> ReadFlashRecord(const std::string& path);
// The same over the file's bytes.
std::optional<FlashRecord> ParseFlashRecord(std::string_view elf);

}  // namespace korvato
