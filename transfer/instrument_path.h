#pragma once
// Where a PC file of the application directory lives on the instrument.
#include <optional>
#include <string>

#include "payloads.h"

namespace korvato {

inline constexpr const char* kInstrumentRoot = "0:/KORVATO";

// The PC path of an entry: its folder alone, or folder + "/" + name.
std::string PcPath(const FileEntry& entry);

// "0:/KORVATO" followed by the part of `pcPath` after `appDir`, with every
// "\" turned into "/" (and no empty folder names). Nothing when the path is not inside the application
// directory or climbs out of it with "..": the instrument must not be made
// to write outside its KORVATO folder.
std::optional<std::string> InstrumentPath(const std::string& pcPath, const std::string& appDir);

}  // namespace korvato
