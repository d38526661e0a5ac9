#pragma once
// What the protocol core tells its front ends: decoded values, named job
// stages and results (one LinkEvent each), and the completion of every
// request. Never a text for a widget: which label shows a value, in which
// words and format, is the front end's business (one place per page).
//
// A new decoded value is its struct here, an alternative of LinkEvent, a row
// of the decoder's table (link/decoder.cpp) and its consumer, which takes it
// with Subscribe<TheStruct> (comm/instrument_link.h).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "instrument_state.h"

namespace korvato {

// The measurement block (24 registers from GPIO_LIVE_STATE), in the order of
// the register map.
struct Measurements {
  uint16_t gpioLive = 0;  // GPIO_LIVE_STATE: the lines' levels
  uint16_t word09 = 0;
  uint16_t gpioOut = 0;  // GPIO_OUT_STATE: the output latches
  uint16_t word0B = 0;
  float ch1Volt = 0;  // V
  float ch2Volt = 0;
  float loadVolt = 0;  // V
  float loadCurr = 0;  // mA
  float tvccVolt = 0;  // V
  float tvccCurr = 0;  // mA
  float ntcRes = 0;    // kΩ
  float ntcTemp = 0;   // ℃
  float float1C = 0;
  float float1E = 0;
};

// The raw ADC block (18 registers from CH1_ADC).
struct RawAdc {
  float ch1 = 0;
  float ch2 = 0;
  float loadVolt = 0;
  float loadCurr = 0;
  float tvccVolt = 0;
  float tvccCurr = 0;
  float ntc = 0;
  float float4E = 0;
  float float50 = 0;
};

// A finished capture: only the samples of the depth captured. Shared, so
// that the page keeps it while it draws and nothing copies it again.
struct Capture {
  uint32_t depth = 0;
  std::vector<float> ch1;
  std::vector<float> ch2;
};
using CapturePtr = std::shared_ptr<const Capture>;
// The first `depth` samples of each channel the worker read into `state`.
CapturePtr TakeCapture(const InstrumentState& state, uint32_t depth);

// Pages of the capture read so far, for a progress display.
struct CaptureProgress {
  uint32_t pagesDone = 0;
  uint32_t pagesTotal = 0;
  int Percent() const { return pagesTotal ? int(uint64_t(pagesDone) * 100 / pagesTotal) : 0; }
};

// A search reply, added to the table at `index`.
struct DeviceFound {
  int index = 0;
  FoundDevice device;
};

// A confirmed single (0x06) or multiple (0x10) register write.
struct WriteConfirmed {
  uint8_t function = 0;
  uint16_t reg = 0;
  uint16_t value = 0;  // a block write: its register count
};

// An exception reply: the request's function code and the exception code.
struct ExceptionReply {
  uint8_t function = 0;
  uint8_t code = 0;
};

// One finished line of instrument print text, still in code page 936: a
// front end converts it.
struct PrintLine {
  std::string cp936;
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

// Everything the link reports but completions, one value each.
using LinkEvent = std::variant<Measurements, RawAdc, CapturePtr, CaptureProgress, DeviceFound, CalibrationCopy,
                               WriteConfirmed, ExceptionReply, PrintLine, JobProgress, JobStage, JobFinished>;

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
