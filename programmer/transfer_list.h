#pragma once
// "传送到KORVATO": the file job's list for a folder of the application
// directory. The instrument must create a folder before it stores into it,
// so the list holds the folders first: those from the application directory
// down to the chosen one, then every folder below it, each before its own
// subfolders; then every file below it, folder by folder, in name order.
// Links are not followed and hidden entries are left out.
#include <string>
#include <vector>

#include "transfer/payloads.h"

namespace korvato {

enum class TransferListError { None, OutsideAppDir, Missing };

struct TransferList {
  TransferListError error = TransferListError::None;
  std::vector<FileEntry> entries;
  std::string folder;  // the chosen folder as an absolute path
};

// `folder` is absolute, or relative to `appDir`; both UTF-8.
TransferList buildTransferList(const std::string& appDir, const std::string& folder);

}  // namespace korvato
