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

enum class TransferListError {
  None,
  OutsideAppDir,
  AppDirItself,  // the whole application folder (settings, read-back dumps …)
  Missing,
  NoJob,       // the folder holds no status file of the job
  JobChanged,  // a file of the job is missing or differs from what was generated
};

struct TransferList {
  TransferListError error = TransferListError::None;
  std::vector<FileEntry> entries;
  std::string folder;  // the chosen folder as an absolute path
  std::string file;    // the job's file that is missing or changed
  // Files of the folder the job does not name, relative to it: not sent.
  std::vector<std::string> notSent;
  // Instrument paths the job loads (device file, libraries, the rows'
  // algorithm images): they are not part of the transfer, so the instrument
  // must hold them.
  std::vector<std::string> loads;
};

// Where a job may be written and sent from: a folder below the application
// folder (`folder` absolute or relative to it). Sets error and folder only.
TransferList CheckOutputFolder(const std::string& appDir, const std::string& folder);

// `folder` is absolute, or relative to `appDir`; both UTF-8.
TransferList BuildTransferList(const std::string& appDir, const std::string& folder);

// The job `jobName` of the folder as "生成配置文件" wrote it: the folders from
// the application folder down, then the data files its status file
// <jobName>.txt names, the status file, and the script <jobName>.lua last,
// so that an interrupted transfer never leaves a new script beside old data.
// Each file must still be as the status file recorded it (size and MD5).
TransferList BuildJobTransferList(const std::string& appDir, const std::string& folder, const std::string& jobName);

}  // namespace korvato
