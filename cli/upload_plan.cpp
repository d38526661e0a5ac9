/*
 * Builds the ordered list of folders and files to upload, previews it, and keeps a result for each
 * entry while the job runs. PlanUpload() resolves the paths and puts each folder ahead of its
 * contents; DryRun() walks that list on the PC alone. EntryResults copies the list's order and
 * holds one position in it: Note() fills the entry there and moves on once it is sent, found the
 * same or refused. The counts, texts and JSON are read from those entries.
 */
#include "upload_plan.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "comm/core_texts.h"
#include "comm/qt_platform.h"
#include "errors.h"
#include "transfer/file_job.h"
#include "transfer/instrument_path.h"

namespace korvato::cli {
namespace {

// isDir() is also true for a link to a folder, so links are ruled out; such a link becomes a
// "File" entry.
bool FolderEntry(const QFileInfo& fi) { return fi.isDir() && !fi.isSymLink(); }

std::string Text(const JobStage& stage) {
  const QList<ShownText> t = CoreTexts::Show(stage);
  return t.isEmpty() ? std::string() : t.front().text.toStdString();
}

// True for the steps that refuse an entry outright. Note() moves to the next entry on these, so a
// step wrongly listed here would shift all later results by one.
bool BuildFailure(JobStep s) {
  switch (s) {
    case JobStep::FileOutsideAppDir:
    case JobStep::FilePathTooLong:
    case JobStep::FileOpenFailed:
    case JobStep::FileTooLarge:
    case JobStep::FileNameUnrepresentable:
    case JobStep::FileNameTaken:
    case JobStep::FileNameBackslash:
      return true;
    // Named one by one, so that a new step is a build error here until it is
    // counted as a failure or not.
    case JobStep::UpgradeNeedsFile:
    case JobStep::UpgradeFileName:
    case JobStep::UpgradeSendingInfo:
    case JobStep::UpgradeNoAnswer:
    case JobStep::UpgradeRefused:
    case JobStep::UpgradeInfoSent:
    case JobStep::UpgradeErasing:
    case JobStep::UpgradeEraseRetry:
    case JobStep::UpgradeSectorErased:
    case JobStep::UpgradeSendingImage:
    case JobStep::UpgradeRecordFailed:
    case JobStep::UpgradeRecordTimeout:
    case JobStep::UpgradeCommitFailed:
    case JobStep::UpgradeImageSent:
    case JobStep::UpgradeResetFailed:
    case JobStep::UpgradeDone:
    case JobStep::UpgradeAwaitRemoval:
    case JobStep::UpgradeCableRemoved:
    case JobStep::UpgradeAwaitInsertion:
    case JobStep::FileFolder:
    case JobStep::FileEntry:
    case JobStep::FileResend:
    case JobStep::FileTimeout:
    case JobStep::FileSent:
    case JobStep::FileSame:
    case JobStep::FileWriteFailed:
      return false;
  }
  return false;
}

}  // namespace

UploadPlan PlanUpload(const std::string& path, const std::string& rootArg) {
  const QFileInfo info(QString::fromStdString(path));
  if (!info.exists()) throw UsageError(path + " does not exist");
  // The canonical path has links and ".." resolved, so the prefix test below compares real
  // locations. It is empty when the folder does not exist; an empty argument means the current
  // folder.
  const QString root = QFileInfo(QString::fromStdString(rootArg.empty() ? "." : rootArg)).canonicalFilePath();
  if (root.isEmpty() || !QFileInfo(root).isDir()) throw UsageError("--root " + rootArg + " is no folder");
  const QString top = info.canonicalFilePath();
  // The added slash keeps a sibling out: with root /w/fw, the path /w/fw2/a does not pass.
  if (top != root && !top.startsWith(root + "/"))
    throw UsageError(path + " does not lie under " + root.toStdString() +
                     ", the folder that stands for 0:/KORVATO (set it with --root)");
  UploadPlan plan;
  plan.root = root;
  // The folders from the root down come first, as the window sends them:
  // the instrument must have a folder before it stores into it.
  const QString folder = info.isDir() ? top : QFileInfo(top).absolutePath();
  QString at = root;
  // With root /w and folder /w/a/b this adds /w/a, then /w/a/b. When the folder is the root itself
  // the relative path is ".", which adds nothing.
  for (const QString& part : QDir(root).relativeFilePath(folder).split('/', Qt::SkipEmptyParts)) {
    if (part == ".") continue;
    at += "/" + part;
    plan.entries.push_back({"", at.toStdString(), "Dir"});
  }
  if (!info.isDir()) {
    plan.entries.push_back({info.fileName().toStdString(), folder.toStdString(), "File"});
    return plan;
  }
  QStringList paths;
  // System brings in dangling links and FIFOs, which would otherwise be left out silently. Without
  // FollowSymlinks the iterator does not descend into linked folders, so a link loop cannot trap
  // it.
  QDirIterator it(top, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) paths << it.next();
  // Sorted paths put each folder before what it holds.
  paths.sort();
  for (const QString& p : paths) {
    const QFileInfo fi(p);
    if (FolderEntry(fi))
      plan.entries.push_back({"", p.toStdString(), "Dir"});
    else
      plan.entries.push_back({fi.fileName().toStdString(), fi.absolutePath().toStdString(), "File"});
  }
  return plan;
}

nlohmann::json DryRun(const UploadPlan& plan) {
  Cp936Codec codec;
  QtFileAccess files;
  InstrumentNames names(plan.root.toStdString(), codec);
  nlohmann::json out = nlohmann::json::array();
  for (const FileEntry& e : plan.entries) {
    const std::string pc = PcPath(e);
    const InstrumentNames::Name n = names.Take(pc);
    nlohmann::json j{{"pc", pc}, {"path", n.path}};
    std::optional<JobStep> refused = n.refused;
    std::string subject = n.subject;
    // Only a file whose name was accepted has its size looked up; an earlier refusal keeps its own
    // reason and subject.
    if (!refused && e.type != "Dir") {
      const auto size = files.FileSize(pc);
      if (!size)
        refused = JobStep::FileOpenFailed;
      else if (*size > kMaxTransferFile)
        refused = JobStep::FileTooLarge;
      else
        j["bytes"] = *size;
      // A refusal for size or opening names the instrument path in its text.
      subject = n.path;
    }
    if (refused) {
      j["result"] = "refused";
      j["error"] = Text({JobKind::FileTransfer, *refused, subject, 0, false});
    } else {
      j["result"] = e.type == "Dir" ? "folder" : "file";
    }
    out.push_back(j);
  }
  return out;
}

// One result for each plan entry, in plan order. Note() matches stages by position alone, so the
// job must be given the same entries in the same order.
EntryResults::EntryResults(const UploadPlan& plan) {
  for (const FileEntry& e : plan.entries) {
    Entry r;
    r.pc = PcPath(e);
    r.folder = e.type == "Dir";
    entries_.push_back(r);
  }
}

void EntryResults::Note(const JobStage& s) {
  // Stages of other jobs, and those that come after the last entry is settled, change nothing.
  if (s.kind != JobKind::FileTransfer || at_ >= entries_.size()) return;
  Entry& e = entries_[at_];
  if (BuildFailure(s.step)) {
    e.result = "failed";
    e.error = Text(s);
    // The subject is kept as the path only when it begins with the instrument's root; otherwise
    // Current() may have to fall back on the PC path.
    if (s.subject.rfind(kInstrumentRoot, 0) == 0) e.path = s.subject;
    ++at_;
    return;
  }
  switch (s.step) {
    case JobStep::FileFolder:
    case JobStep::FileEntry:
      e.path = s.subject;
      // The size is noted when the entry starts, but BytesSent() counts it only once the result is
      // "sent".
      e.bytes = s.number;
      break;
    case JobStep::FileSent:
      e.result = e.folder ? "made" : "sent";
      ++at_;
      break;
    case JobStep::FileSame:
      e.result = "same";
      ++at_;
      break;
    case JobStep::FileTimeout:
    case JobStep::FileWriteFailed:
      e.result = "failed";
      // The position stays, so Current() goes on naming the entry that failed.
      e.error = Text(s);
      break;
    default:
      break;
  }
}

nlohmann::json EntryResults::Json() const {
  nlohmann::json out = nlohmann::json::array();
  for (const Entry& e : entries_) {
    nlohmann::json j{{"pc", e.pc}, {"path", e.path}, {"result", e.result}};
    if (!e.folder) j["bytes"] = e.bytes;
    if (!e.error.empty()) j["error"] = e.error;
    out.push_back(j);
  }
  return out;
}

int EntryResults::Failed() const {
  // Entries still "not sent" are not counted, so zero does not mean that the whole plan went
  // through.
  return int(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.result == "failed"; }));
}

// Files found the same add nothing: one of 100 bytes sent and one of 50 the same give 100.
uint64_t EntryResults::BytesSent() const {
  uint64_t n = 0;
  for (const Entry& e : entries_)
    if (e.result == "sent") n += e.bytes;
  return n;
}

std::string EntryResults::FirstFailure() const {
  for (const Entry& e : entries_)
    if (e.result == "failed") return e.error;
  return {};
}

std::string EntryResults::Current() const {
  if (entries_.empty()) return {};
  // After the last entry the position equals the size, so it is held at the last one: with 3
  // entries, position 3 reads index 2.
  const Entry& e = entries_[std::min(at_, entries_.size() - 1)];
  return e.path.empty() ? e.pc : e.path;
}

}  // namespace korvato::cli
