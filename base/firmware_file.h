#pragma once
// The file given to the firmware upgrade, as the image the boot loader
// writes: a binary as it is; an Intel HEX or S-record text as the binary it
// describes (from its lowest address, gaps 0xFF). Any other text is refused:
// written to the flash as it is, it would leave the instrument without a
// program.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/memory_image.h"

namespace korvato {

struct FirmwareFile {
  enum class Status {
    Ok,
    ReadFailed,  // not there, or not readable
    Empty,
    TooLarge,  // the image (or the text describing it) is past the limit
    NotAnImage,  // a text file of no load-file format
    Broken,      // a HEX or S-record text with a fault (`error` says where)
  };
  Status status = Status::ReadFailed;
  std::string bytes;                     // the image to send
  std::optional<LoadFileFormat> format;  // what it was converted from
  uint32_t baseAddress = 0;              // the converted image's first address
  std::string error;
};

// `limit` is the largest image the upgrade takes.
FirmwareFile LoadFirmwareFile(const std::string& path, std::size_t limit);

}  // namespace korvato
