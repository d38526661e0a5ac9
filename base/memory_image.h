#pragma once
// Load files (Intel HEX, Motorola S-record) as the binary image they
// describe: from their lowest address to their highest, gaps filled with
// 0xFF (erased flash). Read with the srecord library.
#include <cstddef>
#include <cstdint>
#include <string>

namespace korvato {

enum class LoadFileFormat { IntelHex, SRecord };

// The format's name as people write it ("Intel HEX", "S-record").
const char* FormatName(LoadFileFormat format);

struct MemoryImage {
  enum class Status {
    Ok,
    ReadFailed,  // not there, or not readable
    Broken,      // not a valid file of the format (`error` says where)
    NoData,      // valid, but holding no data record
    TooLarge,    // the image would be larger than the limit
  };
  Status status = Status::ReadFailed;
  std::string bytes;
  uint32_t baseAddress = 0;
  std::string error;  // srecord's own message for a broken file
};

// `limit` is checked before the image is made: a sparse file can span 4 GB.
MemoryImage ReadMemoryImage(const std::string& path, LoadFileFormat format, std::size_t limit);

}  // namespace korvato
