#pragma once
// Data files of the job: ".bin" is taken as it is; ".hex" (Intel HEX) becomes
// a binary image from its lowest address, gaps filled with 0xFF.
#include <cstddef>
#include <cstdint>
#include <string>

namespace korvato {

// The largest file the instrument's file system takes.
inline constexpr std::size_t kDataFileLimit = 16776960;

enum class DataFileStatus { Ok, ReadFailed, TooLarge, UnknownFormat };

struct DataImage {
  DataFileStatus status = DataFileStatus::ReadFailed;
  std::string bytes;
  uint32_t baseAddress = 0;  // lowest address of a ".hex"; 0 for ".bin"
  bool fromHex = false;
  std::string outputName;  // file name in the output folder
};

DataImage LoadDataFile(const std::string& path);

}  // namespace korvato
