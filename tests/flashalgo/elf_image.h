// Reads a flash-algorithm image the way a probe's loader does: the bytes of
// PrgCode and PrgData, the size of the zeroed part, the entry symbols and the
// FlashDevice record.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct FlashRecord {
  std::string name;
  uint16_t type = 0;
  uint32_t adr = 0, size = 0, page = 0, to_prog = 0, to_erase = 0;
  std::vector<std::pair<uint32_t, uint32_t>> sectors;  // (size, offset)
};

struct AlgoImage {
  std::vector<uint8_t> load;                // PrgCode then initialised PrgData, from address 0
  uint32_t data_start = 0;                  // where PrgData begins (the static base offset)
  uint32_t zero_size = 0;                   // zeroed PrgData behind `load`
  std::map<std::string, uint32_t> symbols;  // global functions and objects
  FlashRecord record;
  uint32_t code_size = 0;

  uint32_t entry(const std::string& name) const;  // throws when absent
  bool has(const std::string& name) const { return symbols.count(name) != 0; }
};

AlgoImage load_image(const std::string& path);  // throws std::runtime_error
