#include "file_job.h"

#include <algorithm>

#include "instrument_path.h"
#include "job_helpers.h"

namespace korvato {
namespace {

constexpr uint32_t kFileChunk = 1024;
constexpr uint32_t kFileTimeoutMs = 3001;
constexpr int kFileSends = 4;  // full waits of one block before the job gives up
constexpr uint32_t kFileHeader = 21;

}  // namespace

Bytes FileImage(const std::string& path, const Md5Digest& md5, const Bytes& content) {
  Bytes image;
  image.reserve(kFileHeader + path.size() + content.size());
  AppendU32(image, uint32_t(content.size()));
  image.insert(image.end(), md5.begin(), md5.end());
  image.push_back(uint8_t(path.size()));
  image.insert(image.end(), path.begin(), path.end());
  image.insert(image.end(), content.begin(), content.end());
  return image;
}

Bytes FolderImage(const std::string& path) {
  Bytes image(path.begin(), path.end());
  image.push_back(0);
  return image;
}

void FileJob::Stage(Worker& w, JobStep step, const std::string& subject, uint64_t number) {
  w.sink().Event(JobStage{JobKind::FileTransfer, step, subject, number});
}

// The bar follows the bytes: each file counts its content as sent so far, and
// each entry one more when it ends, so folders and empty files move it too.
// Sizes are taken at the start, so a file that grows meanwhile cannot push it
// past the end.
void FileJob::Progress(Worker& w) {
  uint64_t within = 0;
  if (index_ < sizes_.size() && offset_ > header_) within = std::min<uint64_t>(offset_ - header_, sizes_[index_]);
  w.sink().Event(JobProgress{JobKind::FileTransfer, std::min(doneBase_ + within, total_), total_, w.Now() - startMs_});
}

void FileJob::MeasureList() {
  sizes_.assign(job_->entries.size(), 0);
  total_ = job_->entries.size();
  doneBase_ = 0;
  for (size_t i = 0; i < sizes_.size(); ++i) {
    const FileEntry& e = job_->entries[i];
    if (e.type == "Dir") continue;
    sizes_[i] = std::min<uint64_t>(files_.FileSize(PcPath(e)).value_or(0), kMaxTransferFile);
    total_ += sizes_[i];
  }
}

// An entry that cannot be sent is reported and skipped; the summary counts it.
void FileJob::Fail(Worker& w, JobStep step, const std::string& subject) {
  Stage(w, step, subject);
  ++failed_;
}

// The instrument path in its code page, or nothing (the entry failed).
std::optional<std::string> FileJob::NameOnInstrument(Worker& w, const std::string& pc) {
  const InstrumentNames::Name n = names_->Take(pc);
  path_ = n.path;
  if (n.refused) {
    Fail(w, *n.refused, n.subject);
    return std::nullopt;
  }
  return n.cp936;
}

bool FileJob::BuildImage(Worker& w, const FileEntry& entry) {
  const std::string pc = PcPath(entry);
  const auto name = NameOnInstrument(w, pc);
  if (!name) return false;
  const std::string& cp936 = *name;
  if (entry.type == "Dir") {
    kind_ = kBlockFolder;
    image_ = FolderImage(cp936);
    Stage(w, JobStep::FileFolder, path_);
    return true;
  }
  // A file that cannot be read must not go out as an empty one: that would
  // replace the instrument's copy and still look like success.
  const auto size = files_.FileSize(pc);
  if (!size) {
    Fail(w, JobStep::FileOpenFailed, path_);
    return false;
  }
  if (*size > kMaxTransferFile) {
    Fail(w, JobStep::FileTooLarge, path_);
    return false;
  }
  const auto content = files_.ReadFile(pc);
  if (!content) {
    Fail(w, JobStep::FileOpenFailed, path_);
    return false;
  }
  if (content->size() > kMaxTransferFile) {
    Fail(w, JobStep::FileTooLarge, path_);
    return false;
  }
  kind_ = kBlockFile;
  image_ = FileImage(cp936, files_.Md5(content->data(), content->size()), *content);
  Stage(w, JobStep::FileEntry, path_, content->size());
  return true;
}

void FileJob::NextEntry(Worker& w) {
  doneBase_ += sizes_[index_] + 1;
  ++index_;
  offset_ = 0;
  header_ = 0;
  w.SetState(index_ < job_->entries.size() ? kFileBuild : kFileDone);
}

void FileJob::SendChunk(Worker& w) {
  w.instrument().blockResult = 0;
  const uint32_t length = uint32_t(image_.size());
  if (offset_ == 0) {
    chunk_ = std::min(header_ + kFileChunk, length);
    w.sender().SendBlockWrite(kind_, length, 0, chunk_, image_.data());
  } else {
    chunk_ = std::min(length - offset_, kFileChunk);
    w.sender().SendBlockWrite(kind_, length, offset_ - header_, chunk_, image_.data() + offset_);
  }
  w.Stamp();
  w.SetState(kFileWait);
}

// The retry count is each block's own: scattered losses over a long file do
// not add up, while a dead link still ends the job after the same time.
void FileJob::Timeout(Worker& w) {
  w.replyLoss.Note(true);
  if (++retries_ <= Policy().MaxResends()) {
    Stage(w, JobStep::FileResend, path_);
    w.SetState(kFileSend);
    return;
  }
  Stage(w, JobStep::FileTimeout, path_);
  End(w, JobResult::TimedOut);
}

ResendPolicy FileJob::Policy() const { return {timeoutMs_, kFileSends}; }

void FileJob::End(Worker& w, JobResult result) {
  JobFinished f;
  f.kind = JobKind::FileTransfer;
  f.result = result;
  f.elapsedMs = w.Now() - startMs_;
  f.files = uint32_t(job_->entries.size());
  f.failed = failed_;
  if (result == JobResult::Failed || result == JobResult::TimedOut) f.path = path_;
  w.FinishJob(f);
  Finish(w);
}

void FileJob::Finish(Worker& w) {
  w.SetState(kIdle);
  image_ = Bytes();
  sizes_.clear();
  names_.reset();
  job_.reset();
}

void FileJob::Step(Worker& w) {
  if (!HoldJob(w, kFileStart, job_)) return;
  switch (w.state()) {
    case kFileStart:
      index_ = 0;
      failed_ = 0;
      offset_ = 0;
      header_ = 0;
      startMs_ = w.Now();
      timeoutMs_ = job_->replyTimeoutMs ? job_->replyTimeoutMs : kFileTimeoutMs;
      names_.emplace(job_->appDir, codec_);
      MeasureList();
      Progress(w);
      w.SetState(job_->entries.empty() ? kFileDone : kFileBuild);
      break;
    case kFileBuild:
      if (BuildImage(w, job_->entries[index_])) {
        w.SetState(kFileBegin);
      } else {
        NextEntry(w);
        Progress(w);
      }
      break;
    case kFileBegin:
      offset_ = 0;
      header_ = kind_ == kBlockFile ? kFileHeader + image_[20] : 0;
      retries_ = 0;
      w.SetState(kFileSend);
      break;
    case kFileSend:
      SendChunk(w);
      break;
    case kFileWait:
      if (w.Reply()) {
        w.replyLoss.Note(false);
        retries_ = 0;
        const uint8_t result = w.instrument().blockResult;
        if (result == 0) {
          offset_ += chunk_;
          if (offset_ < image_.size()) {
            w.SetState(kFileSend);
          } else {
            Stage(w, JobStep::FileSent, path_);
            NextEntry(w);
          }
        } else if (result == 1) {
          Stage(w, JobStep::FileSame, path_);
          NextEntry(w);
        } else {
          Stage(w, JobStep::FileWriteFailed, path_);
          Progress(w);
          End(w, JobResult::Failed);
          return;
        }
        Progress(w);
      } else if (w.Waited(Policy().WaitMs(retries_))) {
        Timeout(w);
      }
      break;
    case kFileDone:
      End(w, failed_ == 0 ? JobResult::Ok : JobResult::PartlyFailed);
      break;
    default:
      Finish(w);
      break;
  }
}

}  // namespace korvato
