#pragma once
// What the protocol core tells its front ends: decoded values, named job
// stages and results, and the completion of every request. Never a text for a
// widget: which label shows a value, in which words and format, is the front
// end's business (one place per page).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvato {

// The measurement block: GPIO and status words, then the readings in the
// order of the register map (CH1_VOLT … MEAS_FLOAT_1E).
struct Measurements {
  std::array<uint16_t, 4> words{};
  std::array<float, 10> values{};
};

// The raw ADC block (CH1_ADC … ADC_FLOAT_50).
struct RawAdc {
  std::array<float, 9> values{};
};

// A finished capture: only the samples of the depth captured.
struct Capture {
  uint32_t depth = 0;
  std::vector<float> ch1;
  std::vector<float> ch2;
};

enum class JobKind : uint8_t { LuaImage, FileTransfer, Readback, Upgrade };

// Progress of a job in bytes. The file transfer counts the content of its
// files and one more for each entry, so that folders and empty files move it.
struct JobProgress {
  JobKind kind = JobKind::FileTransfer;
  uint64_t done = 0;
  uint64_t total = 0;
  uint32_t elapsedMs = 0;  // the upgrade's running timer
};

// A named stage of a running job. `subject` is a path or file name,
// `number` a sector or a size, as the step says.
enum class JobStep : uint8_t {
  // firmware upgrade
  UpgradeNeedsFile,  // no image given yet
  UpgradeFileName,   // subject: the image's file name
  UpgradeSendingInfo,
  UpgradeNoAnswer,
  UpgradeRefused,  // number: the exception code (not in its boot loader)
  UpgradeInfoSent,
  UpgradeErasing,
  UpgradeEraseRetry,    // number: sector
  UpgradeSectorErased,  // number: sector
  UpgradeSendingImage,
  UpgradeRecordFailed,  // the image records went unanswered
  UpgradeRecordTimeout,
  UpgradeCommitFailed,
  UpgradeImageSent,
  UpgradeResetFailed,
  UpgradeDone,
  UpgradeAwaitRemoval,
  UpgradeCableRemoved,
  UpgradeAwaitInsertion,
  // file transfer; subject: the path
  FileOutsideAppDir,
  FilePathTooLong,
  FileOpenFailed,
  FileTooLarge,
  FileFolder,  // a folder entry starts
  FileEntry,   // a file entry starts; number: its size
  FileResend,
  FileTimeout,  // the entry gave up; the job ends
  FileSent,
  FileSame,                 // the instrument already holds this file
  FileWriteFailed,          // the instrument refused the file; the job ends
  FileNameUnrepresentable,  // code page 936 has no code for a character of the path
  FileNameTaken,            // another entry already maps to this instrument path
  FileNameBackslash,        // a backslash inside a name (where it separates nothing)
};

struct JobStage {
  JobKind kind = JobKind::FileTransfer;
  JobStep step = JobStep::FileEntry;
  std::string subject;
  uint64_t number = 0;
  // Only for the log that shows each entry's details, not for the summary.
  bool detail = false;
};

enum class JobResult : uint8_t {
  Ok,
  PartlyFailed,  // file transfer: some entries could not be sent
  Failed,        // the instrument refused, or a stage failed
  TimedOut,      // the instrument stopped answering
  Refused,       // the request itself was refused before anything was sent
  SaveFailed,    // read-back: the data came but the file could not be written
  Cancelled,     // stopped by the user
};

// The end of a job (for the batch upgrade: of one instrument's upgrade).
struct JobFinished {
  JobKind kind = JobKind::FileTransfer;
  JobResult result = JobResult::Ok;
  uint32_t elapsedMs = 0;
  uint64_t bytes = 0;      // read-back: bytes read; Lua image: its length
  uint32_t files = 0;      // file transfer: entries in the list
  uint32_t failed = 0;     // file transfer: entries that could not be sent
  uint16_t imageKind = 0;  // Lua image: stored (0) or run (1)
  std::string path;        // read-back: the file written; a failing entry's path
  std::string reason;      // read-back: why the file could not be written
};

// A fault of the link thread itself, caught where it happened.
enum class LinkFault : uint8_t { StepFailed, ReadFailed, ParseFailed };

// What the link is busy with, instead of the worker's state numbers.
enum class LinkActivity : uint8_t { Idle, Capturing, JobRunning };

using RequestId = uint64_t;

// What became of a request or job: exactly one of these per submission.
enum class Outcome : uint8_t {
  Answered,   // the instrument answered (a job: it ran to its end; see job)
  Exception,  // the instrument refused with an exception code
  TimedOut,   // no answer in time
  Replaced,   // a later post took its place in the mailbox before it was sent
  Cancelled,  // stopped, or refused before anything was sent
  LinkDown,   // the connection went away while it waited
};

struct Completion {
  RequestId id = 0;
  Outcome outcome = Outcome::Answered;
  uint8_t function = 0;             // function code of the request (0 for a job)
  uint8_t exceptionCode = 0;        // Outcome::Exception
  std::vector<uint8_t> reply;       // the answering frame, CRC included
  std::vector<uint16_t> registers;  // an answered register read
  int found = 0;                    // a search: instruments listed
  bool isJob = false;
  JobResult job = JobResult::Ok;  // a job: how it ended

  bool ok() const { return outcome == Outcome::Answered && (!isJob || job == JobResult::Ok); }
};

}  // namespace korvato
