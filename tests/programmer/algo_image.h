/*
 * Builds a small ELF32 file in memory and writes it to disk, as input for tests of code that reads
 * algorithm images. The string grows part by part while the offset of each part is noted, and the
 * section table at its end is then filled in from those offsets.
 */
#pragma once
// A minimal algorithm image: an ELF32 little-endian file with the section
// name table and one record section, "DevDscr" (FlashDevice) or "DevInfo"
// (StorageInfo), holding the memory's name, address and size.
#include <cstdint>
#include <fstream>
#include <string>

namespace korvato::test {

// Overwrites bytes that must already exist, lowest byte first: 0x1234 at width 2 gives 34 12.
inline void PutU(std::string& b, std::size_t at, uint32_t v, int width) {
  for (int i = 0; i < width; ++i) b[at + std::size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

inline void WriteAlgoImage(const std::string& path, uint32_t address, uint32_t size,
                           const std::string& section = "DevDscr") {
  const bool storage = section == "DevInfo";
  // The explicit length keeps the embedded NULs. Offset 0 is the empty name, .shstrtab starts at
  // 1, and 1 + 9 + 1 puts the next name at 11, the offset its header gives below.
  const std::string names = std::string("\0.shstrtab\0", 11) + section + '\0';
  std::string record(storage ? 200 : 0x10A0, '\0');
  const std::size_t nameAt = storage ? 0 : 2, addressAt = storage ? 104 : 132;
  record.replace(nameAt, 9, "Test 64KB");
  PutU(record, addressAt, address, 4);
  PutU(record, addressAt + 4, size, 4);

  std::string f(52, '\0');
  // The literal is split because the E after \x7F would be taken as another hex digit.
  f.replace(0, 6, "\x7F" "ELF\x01\x01");
  const std::size_t namesAt = f.size();
  f += names;
  const std::size_t recordAt = f.size();
  f += record;
  const std::size_t table = f.size();
  f += std::string(3 * 40, '\0');
  PutU(f, 32, uint32_t(table), 4);
  PutU(f, 46, 40, 2);
  PutU(f, 48, 3, 2);
  PutU(f, 50, 1, 2);
  const auto header = [&](int i, uint32_t name, std::size_t offset, std::size_t length) {
    const std::size_t at = table + std::size_t(i) * 40;
    PutU(f, at, name, 4);
    PutU(f, at + 16, uint32_t(offset), 4);
    PutU(f, at + 20, uint32_t(length), 4);
  };
  header(1, 1, namesAt, names.size());
  header(2, 11, recordAt, record.size());
  std::ofstream(path, std::ios::binary) << f;
}

}  // namespace korvato::test
