#pragma once
// What an upload sends: the file job's entries for a folder (with all it
// holds) or a single file, under the folder that stands for 0:/KORVATO, and
// the result of each entry as the job reports it.
#include <QString>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "link/events.h"
#include "transfer/payloads.h"

namespace korvato::cli {

struct UploadPlan {
  std::vector<FileEntry> entries;
  QString root;  // stands for 0:/KORVATO
};

// The folders from the root down to the path come first. Throws UsageError
// when the path is missing or lies outside the root.
// Entries that are no regular file or folder (a dangling link, a FIFO, a
// linked folder) are kept, so the job reports each as failed.
UploadPlan PlanUpload(const std::string& path, const std::string& root);

struct Connection;
class Report;

// The file job for `plan` on the instrument, followed to its end: its
// document holds `result`'s fields and each entry's; Failure when an entry
// was not sent.
void UploadTo(const Connection& c, const UploadPlan& plan, Report& out, nlohmann::json result = {});

// Each entry as the job would take it, without the instrument: its
// instrument path and size, or why it would be refused.
nlohmann::json DryRun(const UploadPlan& plan);

// The job's stages, entry by entry (each entry ends in exactly one).
class EntryResults {
 public:
  explicit EntryResults(const UploadPlan& plan);
  void Note(const JobStage& stage);
  nlohmann::json Json() const;
  int Failed() const;
  uint64_t BytesSent() const;
  std::string FirstFailure() const;
  // The instrument path of the entry under way (or last taken).
  std::string Current() const;

 private:
  struct Entry {
    std::string pc, path, result = "not sent", error;
    uint64_t bytes = 0;
    bool folder = false;
  };
  std::vector<Entry> entries_;
  size_t at_ = 0;
};

}  // namespace korvato::cli
