// upload, readback, upgrade: the worker's long jobs, followed through their
// stage, progress and end events until their completion.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "base/atomic_file.h"
#include "base/firmware_file.h"
#include "base/numbers.h"
#include "comm/core_texts.h"
#include "commands.h"
#include "errors.h"
#include "job_watch.h"
#include "link/registers.h"
#include "session.h"
#include "transfer/payloads.h"
#include "transfer/readback_job.h"
#include "upload_plan.h"

namespace korvato::cli {
namespace {

constexpr qint64 kMaxUpgradeImage = 2097152;

// Runs the job to its completion; the jobs time out on their own.
Completion RunJob(Session& s, const Session::Submit& submit) {
  auto done = std::make_shared<std::optional<Completion>>();
  submit([done](const Completion& c) { *done = c; });
  s.WaitFor([&] { return done->has_value() || Interrupted() || s.LinkLost(); }, INT32_MAX);
  s.ThrowIfLinkLost();
  if (!done->has_value()) {
    s.link().StopTransfer();
    s.WaitFor([&] { return done->has_value(); }, 2000);
    throw Failure("interrupted; the transfer was stopped");
  }
  return **done;
}

struct UploadArgs {
  std::string path, root;
  bool dryRun = false;
};

}  // namespace

void UploadTo(const Connection& c, const UploadPlan& plan, Report& out, nlohmann::json result) {
  Session s(c, out);
  JobWatch watch(s, out, "upload");
  EntryResults results(plan);
  Subscribe<JobStage>(&s.link(), &watch.ctx, [&](const JobStage& st) { results.Note(st); });
  const Completion done = RunJob(
      s, [&](InstrumentLink::Done d) { return s.link().PostFileTransfer(plan.entries, plan.root, std::move(d)); });
  nlohmann::json details = result.is_object() ? result : nlohmann::json::object();
  details["entries"] = results.Json();
  details["log"] = out.LogLines();
  if (done.ok()) {
    out.Progress("upload", 100);
    details["ok"] = true;
    details["bytes"] = results.BytesSent();
    out.Document(details);
    return;
  }
  std::string why;
  if (done.job == JobResult::PartlyFailed)
    why = std::to_string(results.Failed()) + " of " + std::to_string(plan.entries.size()) +
          " entries could not be sent: " + results.FirstFailure();
  else if (done.outcome == Outcome::TimedOut)
    why = s.FailureText(done) + " (at " + results.Current() + ")";
  else if (done.job == JobResult::Failed)
    why = "the instrument refused to write " + results.Current();
  else
    why = s.FailureText(done);
  throw Failure("the upload did not complete: " + why, details);
}

namespace {

void ShowPlan(const UploadPlan& plan, Report& out) {
  const nlohmann::json entries = DryRun(plan);
  int refused = 0;
  for (const auto& e : entries) {
    const std::string result = e["result"];
    if (result == "refused") ++refused;
    out.Line(result == "refused"
                 ? "refused  " + e["error"].get<std::string>()
                 : (result == "folder" ? "folder   " : "file     ") + e["path"].get<std::string>() +
                       (result == "folder" ? "" : " (" + std::to_string(e["bytes"].get<uint64_t>()) + ")"));
  }
  out.Line(std::to_string(entries.size()) + " entries, " + std::to_string(refused) +
           " refused; whether a file is unchanged the instrument tells only when it is sent");
  if (refused)
    throw Failure(std::to_string(refused) + " entries would be refused", {{"dry_run", true}, {"entries", entries}});
  out.Document({{"ok", true}, {"dry_run", true}, {"entries", entries}});
}

Task PrepareUpload(const UploadArgs& a, Report&) {
  const UploadPlan plan = PlanUpload(a.path, a.root);
  if (a.dryRun) return [plan](const Connection&, Report& out) { ShowPlan(plan, out); };
  return [plan](const Connection& c, Report& out) {
    if (!c.Named()) throw UsageError("name the instrument: --udp HOST[:PORT] or --serial PORT (or give --dry-run)");
    UploadTo(c, plan, out);
  };
}

struct ReadbackArgs {
  std::string address, size, out;
};

struct ReadbackPlan {
  uint32_t base = 0, size = 0;
  std::string address, out;
};

// "dump.bin" → "dump_127.0.0.2.bin": one file for each instrument of a fleet.
std::string Tagged(const std::string& path, const std::string& tag) {
  if (tag.empty()) return path;
  const std::filesystem::path p(path);
  return (p.parent_path() / (p.stem().string() + "_" + tag + p.extension().string())).string();
}

// `--out -`: the memory on stdout, through a file of a scratch folder.
void ReadbackToStdout(const Connection& c, const ReadbackPlan& p, Report& out) {
  if (!c.tag.empty()) throw Failure("--out - takes one instrument: several would mix on stdout");
  QTemporaryDir scratch;
  if (!scratch.isValid()) throw Failure("no scratch folder for the read-back");
  Session s(c, out);
  JobWatch watch(s, out, "readback");
  watch.showFinished = false;
  const Completion done = RunJob(
      s, [&](InstrumentLink::Done d) { return s.link().PostReadback(p.base, p.size, scratch.path(), std::move(d)); });
  if (!done.ok()) throw Failure("the read-back did not complete: " + s.FailureText(done));
  out.Progress("readback", 100);
  QFile file(watch.finished ? QString::fromStdString(watch.finished->path)
                            : scratch.filePath(QString::fromStdString(ReadbackFileName(p.base, p.size))));
  if (!file.open(QIODevice::ReadOnly)) throw Failure("the read-back left no file");
  const QByteArray bytes = file.readAll();
  std::fflush(stdout);
  if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) ||
      std::fflush(stdout) != 0)
    throw Failure("cannot write the memory to stdout");
  out.Note("saved " + std::to_string(p.size) + " bytes from " + p.address + " to stdout");
}

void RunReadback(const Connection& c, const ReadbackPlan& p, Report& out) {
  if (p.out == "-") return ReadbackToStdout(c, p, out);
  // The job writes its own file name into a folder; where it is to end as
  // another name, a scratch folder beside it keeps the final rename atomic.
  const std::string wanted = Tagged(p.out.empty() ? ReadbackFileName(p.base, p.size) : p.out, c.tag);
  std::unique_ptr<QTemporaryDir> scratch;
  QString folder = QDir::currentPath();
  if (!p.out.empty() || !c.tag.empty()) {
    const QString target = QFileInfo(QString::fromStdString(wanted)).absolutePath();
    scratch = std::make_unique<QTemporaryDir>(target + "/.korvato-readback-XXXXXX");
    if (!scratch->isValid()) throw Failure("cannot write into " + target.toStdString());
    folder = scratch->path();
  }
  Session s(c, out);
  JobWatch watch(s, out, "readback");
  // The command says where the file went; the scratch folder is no place
  // the user should look for it.
  watch.showFinished = false;
  const Completion done =
      RunJob(s, [&](InstrumentLink::Done d) { return s.link().PostReadback(p.base, p.size, folder, std::move(d)); });
  if (!done.ok()) {
    if (done.job == JobResult::SaveFailed && watch.finished)
      throw Failure("cannot write " + watch.finished->path + ": " + watch.finished->reason);
    throw Failure("the read-back did not complete: " + s.FailureText(done));
  }
  out.Progress("readback", 100);
  const std::string made =
      watch.finished ? watch.finished->path : (folder + "/").toStdString() + ReadbackFileName(p.base, p.size);
  std::string path = made;
  if (scratch) {
    const WriteResult moved = ReplaceFile(QString::fromStdString(made), QString::fromStdString(wanted));
    if (!moved) throw Failure("cannot write " + wanted + ": " + moved.reason.toStdString());
    path = wanted;
  }
  out.Line("saved " + std::to_string(p.size) + " bytes from " + p.address + " to " + path);
  out.Document({{"ok", true}, {"out", path}, {"address", p.base}, {"bytes", p.size}});
}

Task PrepareReadback(const ReadbackArgs& a, Report& report) {
  const auto base = ParseUnsigned(a.address);
  if (!base || *base > 0xFFFFFFFFu) throw UsageError("ADDR '" + a.address + "' is no 32-bit address");
  const auto size = ParseSize(a.size);
  if (!size) throw UsageError("SIZE '" + a.size + "' is no size (bytes, or with K or M)");
  if (*size % 1024 != 0)
    throw UsageError("SIZE must be a whole number of kB (1024 bytes): the instrument reads 1 kB at a time");
  if (!ReadbackSizeAllowed(*size)) throw UsageError("SIZE must lie in 1 kB … 16 MB");
  if (!ReadbackRangeAllowed(uint32_t(*base), *size))
    throw UsageError("the range " + a.address + " + " + a.size + " passes 0xFFFFFFFF, the top of the address space");
  if (a.out == "-" && report.Json()) throw UsageError("--out - writes the memory to stdout: no room for --json");
  if (!a.out.empty() && a.out != "-" && !QFileInfo(QFileInfo(QString::fromStdString(a.out)).absolutePath()).isDir())
    throw UsageError("the folder of " + a.out + " does not exist");
  const ReadbackPlan plan{uint32_t(*base), uint32_t(*size), a.address, a.out};
  return [plan](const Connection& c, Report& out) { RunReadback(c, plan, out); };
}

struct UpgradeArgs {
  std::string image;
  bool batch = false;
  bool inBoot = false;
};

struct UpgradePlan {
  QByteArray image;
  QString name;
  bool batch = false, inBoot = false;
  std::string converted;  // what became of a HEX or S-record text, for the log
};

void RunUpgrade(const Connection& c, const UpgradePlan& p, Report& out) {
  if (!c.serial) throw UsageError("the upgrade runs over the USB serial port: give --serial PORT");
  if (!p.converted.empty()) out.Log(p.converted);
  Session s(c, out);
  auto& tcp = s.link();
  if (!p.inBoot) {
    // The boot loader takes over after the write; its echo may not come.
    s.Await([&](InstrumentLink::Done d) {
      return tcp.Submit(Request::Write(SYS_CMD, kSysCmdEnterBoot), Lane::Mailbox, std::move(d));
    });
    if (!tcp.serialOpen()) {
      tcp.ReopenSerial();
      s.WaitFor([&] { return tcp.serialOpen(); }, 10000);
      s.ThrowIfLinkLost();
    }
  }
  JobWatch watch(s, out, "upgrade");
  int upgraded = 0, failed = 0;
  std::optional<JobResult> last;
  Subscribe<JobFinished>(&tcp, &watch.ctx, [&](const JobFinished& f) {
    if (f.kind != JobKind::Upgrade) return;
    last = f.result;
    if (f.result == JobResult::Ok) {
      ++upgraded;
      out.Progress("upgrade", 100);
    } else {
      ++failed;
    }
  });
  tcp.SetAutoUpgrade(p.batch);
  auto done = std::make_shared<std::optional<Completion>>();
  tcp.StartUpgrade(p.image, p.name, [done](const Completion& c) { *done = c; });
  // In batch mode the cable comes out between instruments; the job reopens.
  s.WaitFor([&] { return done->has_value() || Interrupted() || (!p.batch && s.LinkLost()); }, INT32_MAX);
  if (!p.batch) s.ThrowIfLinkLost();
  if (!done->has_value()) {
    tcp.StopUpgrade();
    s.WaitFor([&] { return done->has_value(); }, 2000);
    if (!p.batch) throw Failure("interrupted; the upgrade was stopped");
    // A batch counts as done when it upgraded some and its last one worked.
    const nlohmann::json counts{{"upgraded", upgraded}, {"failed", failed}};
    if (upgraded == 0) throw Failure("the batch upgraded no instrument", counts);
    if (last != JobResult::Ok) throw Failure("the last instrument of the batch was not upgraded", counts);
    out.Line("upgraded " + std::to_string(upgraded) + " instruments, " + std::to_string(failed) + " failed");
    out.Document({{"ok", true}, {"upgraded", upgraded}, {"failed", failed}});
    return;
  }
  if (!(*done)->ok())
    throw Failure("the upgrade failed: " + (watch.lines.empty() ? s.FailureText(**done) : watch.lines.back()));
  out.Document({{"ok", true}, {"upgraded", 1}, {"bytes", p.image.size()}});
}

Task PrepareUpgrade(const UpgradeArgs& a, Report&) {
  QFile f(QString::fromStdString(a.image));
  if (!f.open(QIODevice::ReadOnly)) throw UsageError("cannot open " + a.image + ": " + f.errorString().toStdString());
  FirmwareFile file = LoadFirmwareFile(a.image, size_t(kMaxUpgradeImage));
  switch (file.status) {
    case FirmwareFile::Status::Ok:
      break;
    case FirmwareFile::Status::ReadFailed:
      throw UsageError("cannot read " + a.image);
    case FirmwareFile::Status::Empty:
      throw UsageError(a.image + " is empty");
    case FirmwareFile::Status::TooLarge:
      throw UsageError(a.image + " is larger than 2 MB, the largest firmware image");
    case FirmwareFile::Status::NotAnImage:
      throw UsageError(a.image +
                       " is a text file, not a firmware image: give a raw binary, an Intel HEX or an S-record file");
    case FirmwareFile::Status::Broken:
      throw UsageError(a.image + " is no valid " + FormatName(*file.format) + " file: " + file.error);
  }
  UpgradePlan plan{QByteArray::fromStdString(file.bytes), QFileInfo(f).fileName(), a.batch, a.inBoot, {}};
  if (file.format) {
    char base[16];
    std::snprintf(base, sizeof base, "0x%08X", unsigned(file.baseAddress));
    plan.converted = a.image + ": " + FormatName(*file.format) + " converted to a binary image of " +
                     std::to_string(file.bytes.size()) + " bytes from " + base;
  }
  return [plan](const Connection& c, Report& out) { RunUpgrade(c, plan, out); };
}

}  // namespace

void AddTransferCommands(CLI::App& app, CommandSet& set) {
  auto up = std::make_shared<UploadArgs>();
  auto* u = app.add_subcommand("upload", "copy a folder or a file into the instrument's file system under 0:/KORVATO");
  u->add_option("PATH", up->path, "folder or file to copy")->required();
  u->add_option("--root", up->root, "the folder that stands for 0:/KORVATO (default: the current folder)");
  u->add_flag("--dry-run", up->dryRun, "list what would be sent and what would be refused; send nothing");
  Runs(u, set, up, PrepareUpload, {.needInstrument = false, .fleet = true});

  auto rb = std::make_shared<ReadbackArgs>();
  auto* r = app.add_subcommand("readback", "read SIZE bytes of target memory from ADDR into a file");
  r->add_option("ADDR", rb->address, "start address")->required();
  r->add_option("SIZE", rb->size, "bytes, a whole number of kB (64K, 1M …)")->required();
  r->add_option("--out", rb->out,
                "file (default: read_0x<ADDR>_<N>kB in the current folder), - for stdout; for several instruments "
                "each gets its address before the extension");
  Runs(r, set, rb, PrepareReadback, {.fleet = true});

  auto ug = std::make_shared<UpgradeArgs>();
  auto* g = app.add_subcommand("upgrade",
                               "write a firmware image through the boot loader (USB serial); for many instruments "
                               "use --batch on the one port, one after the other");
  g->add_option("IMAGE", ug->image,
                "firmware image, up to 2 MB: a raw binary, or an Intel HEX or S-record file (converted to its binary)")
      ->required();
  g->add_flag("--batch", ug->batch, "after each instrument wait for the next one, until interrupted");
  g->add_flag("--in-boot", ug->inBoot, "the instrument already runs its boot loader");
  Runs(g, set, ug, PrepareUpgrade);
}

}  // namespace korvato::cli
