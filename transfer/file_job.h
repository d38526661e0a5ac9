#pragma once
// States 1400–1405: the programmer window's file list into the instrument's
// file system. Each entry is one image (a folder path, or a header with size,
// MD5 and path followed by the content) sent in 0x64 blocks; the instrument
// answers 1 for a file it already holds unchanged, and the entry ends there.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "instrument_path.h"
#include "link/worker.h"
#include "resend_policy.h"
#include "payloads.h"
#include "platform.h"

namespace korvato {

enum FileJobState : uint32_t {
  kFileStart = kFileStates.first,
  kFileBuild = 1401,
  kFileBegin = 1402,
  kFileSend = 1403,
  kFileWait = 1404,
  kFileDone = 1405,
};
static_assert(kFileStates.Holds(kFileDone), "the job's states stay in its range");

// The largest file whose image still fits the transfer buffer.
inline constexpr uint64_t kMaxTransferFile = 16776960;

// Kind 7 image: size(4) MD5(16) path length(1) path, then the content.
Bytes FileImage(const std::string& cp936Path, const Md5Digest& md5, const Bytes& content);
// Kind 8 image: the path and one 00 byte.
Bytes FolderImage(const std::string& cp936Path);

class FileJob : public JobMachine {
 public:
  FileJob(FileAccess& files, TextCodec& codec) : files_(files), codec_(codec) {}
  void Step(Worker& worker) override;

 private:
  bool BuildImage(Worker& w, const FileEntry& entry);
  std::optional<std::string> NameOnInstrument(Worker& w, const std::string& pc);
  void Fail(Worker& w, JobStep step, const std::string& subject);
  void NextEntry(Worker& w);
  void Stage(Worker& w, JobStep step, const std::string& subject, uint64_t number = 0);
  void Progress(Worker& w);
  void MeasureList();
  void End(Worker& w, JobResult result);
  void SendChunk(Worker& w);
  void Timeout(Worker& w);
  void Finish(Worker& w);
  ResendPolicy Policy() const;

  FileAccess& files_;
  TextCodec& codec_;
  std::shared_ptr<const FileListPayload> job_;
  size_t index_ = 0;
  uint32_t startMs_ = 0;
  int retries_ = 0;
  int failed_ = 0;
  Bytes image_;
  uint16_t kind_ = 0;
  uint32_t offset_ = 0;
  uint32_t chunk_ = 0;
  uint32_t header_ = 0;
  uint32_t timeoutMs_ = 0;
  std::optional<InstrumentNames> names_;
  std::string path_;             // instrument path of the entry, UTF-8, for the texts
  std::vector<uint64_t> sizes_;  // content bytes of each entry, taken at the start
  uint64_t total_ = 0;           // all of them, plus one for each entry
  uint64_t doneBase_ = 0;        // what the finished entries count
};

}  // namespace korvato
