// upload, readback, upgrade: the worker's long jobs, followed through their
// stage, progress and end events until their completion.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "base/numbers.h"
#include "comm/core_texts.h"
#include "commands.h"
#include "errors.h"
#include "link/registers.h"
#include "session.h"
#include "transfer/payloads.h"
#include "transfer/readback_job.h"

namespace korvato::cli {
namespace {

constexpr qint64 kMaxUpgradeImage = 2097152;

// What a job said while it ran: its stages and its end in the words of
// the windows' log (file log included), and its progress as a bar.
struct JobWatch {
  JobWatch(Session& s, Output& out, const std::string& bar) {
    QObject::connect(&s.tcp(), &InstrumentLink::jobStage, &ctx,
                     [this, &out](const JobStage& st) { Show(out, CoreTexts::Show(st)); });
    QObject::connect(&s.tcp(), &InstrumentLink::jobFinished, &ctx, [this, &out](const JobFinished& f) {
      finished = f;
      if (showFinished) Show(out, CoreTexts::Show(f));
    });
    QObject::connect(&s.tcp(), &InstrumentLink::jobProgress, &ctx,
                     [&out, bar](const JobProgress& p) { out.progress(bar, CoreTexts::Percent(p)); });
  }
  void Show(Output& out, const QList<ShownText>& texts) {
    for (const ShownText& t : texts) {
      if (!t.log && !t.detail && !t.status) continue;
      lines.push_back(t.text.toStdString());
      out.line(lines.back());
    }
  }
  QObject ctx;
  std::vector<std::string> lines;
  std::optional<JobFinished> finished;
  bool showFinished = true;
};

// Runs the job to its completion; the jobs time out on their own.
Completion runJob(Session& s, const Session::Submit& submit) {
  auto done = std::make_shared<std::optional<Completion>>();
  submit([done](const Completion& c) { *done = c; });
  s.waitFor([&] { return done->has_value() || interrupted() || s.linkLost(); }, INT32_MAX);
  s.throwIfLinkLost();
  if (!done->has_value()) {
    s.tcp().StopTransfer();
    s.waitFor([&] { return done->has_value(); }, 2000);
    throw Failure("interrupted; the transfer was stopped");
  }
  return **done;
}

std::vector<FileEntry> folderEntries(const QString& dir) {
  std::vector<FileEntry> entries{{"", dir.toStdString(), "Dir"}};
  QStringList paths;
  QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) paths << it.next();
  // Sorted paths put each folder before what it holds.
  paths.sort();
  for (const QString& p : paths) {
    const QFileInfo fi(p);
    if (fi.isDir())
      entries.push_back({"", p.toStdString(), "Dir"});
    else if (fi.isFile())
      entries.push_back({fi.fileName().toStdString(), fi.absolutePath().toStdString(), "File"});
  }
  return entries;
}

struct UploadArgs {
  std::string dir, root;
};

void runUpload(const CommandSet& set, const UploadArgs& a, Output& out) {
  const QFileInfo dirInfo(QString::fromStdString(a.dir));
  if (!dirInfo.isDir()) throw UsageError(a.dir + " is no folder");
  const QString root = QFileInfo(QString::fromStdString(a.root.empty() ? "." : a.root)).canonicalFilePath();
  const QString dir = dirInfo.canonicalFilePath();
  if (root.isEmpty()) throw UsageError("--root " + a.root + " is no folder");
  if (dir != root && !dir.startsWith(root + "/"))
    throw UsageError(a.dir + " does not lie under " + root.toStdString() +
                     ", the folder that stands for 0:/KORVATO (set it with --root)");
  const auto entries = folderEntries(dir);
  const Connection c = resolveConnection(set.connection);
  Session s(c);
  JobWatch watch(s, out, "upload");
  const Completion done =
      runJob(s, [&](InstrumentLink::Done d) { return s.tcp().PostFileTransfer(entries, root, std::move(d)); });
  out.endProgress();
  if (!done.ok())
    throw Failure("the upload did not complete: " +
                  (done.outcome == Outcome::Answered && !watch.lines.empty() ? watch.lines.back() : s.failure(done)));
  out.document({{"ok", true}, {"entries", entries.size()}, {"log", watch.lines}});
}

struct ReadbackArgs {
  std::string address, size, out;
};

void runReadback(const CommandSet& set, const ReadbackArgs& a, Output& out) {
  const auto base = ParseUnsigned(a.address);
  if (!base || *base > 0xFFFFFFFFu) throw UsageError("ADDR '" + a.address + "' is no 32-bit address");
  const auto size = ParseSize(a.size);
  if (!size) throw UsageError("SIZE '" + a.size + "' is no size (bytes, or with K or M)");
  if (*size % 1024 != 0)
    throw UsageError("SIZE must be a whole number of kB (1024 bytes): the instrument reads 1 kB at a time");
  if (!ReadbackSizeAllowed(*size)) throw UsageError("SIZE must lie in 1 kB … 16 MB");

  // The job writes its own file name into a folder; with --out it is a
  // scratch folder beside the target, so the final rename stays atomic.
  std::unique_ptr<QTemporaryDir> scratch;
  QString folder = QDir::currentPath();
  if (!a.out.empty()) {
    const QString target = QFileInfo(QString::fromStdString(a.out)).absolutePath();
    if (!QFileInfo(target).isDir()) throw UsageError("the folder of " + a.out + " does not exist");
    scratch = std::make_unique<QTemporaryDir>(target + "/.korvato-readback-XXXXXX");
    if (!scratch->isValid()) throw Failure("cannot write into " + target.toStdString());
    folder = scratch->path();
  }
  const Connection c = resolveConnection(set.connection);
  Session s(c);
  JobWatch watch(s, out, "readback");
  // The command says where the file went; the scratch folder is no place
  // the user should look for it.
  watch.showFinished = false;
  const Completion done = runJob(s, [&](InstrumentLink::Done d) {
    return s.tcp().PostReadback(uint32_t(*base), uint32_t(*size), folder, std::move(d));
  });
  out.endProgress();
  if (!done.ok()) {
    if (done.job == JobResult::SaveFailed && watch.finished) throw Failure("cannot write " + watch.finished->path);
    throw Failure("the read-back did not complete: " + s.failure(done));
  }
  const std::string made = watch.finished
                               ? watch.finished->path
                               : (folder + "/").toStdString() + ReadbackFileName(uint32_t(*base), uint32_t(*size));
  std::string path = made;
  if (!a.out.empty()) {
    std::error_code ec;
    std::filesystem::rename(made, a.out, ec);
    if (ec) throw Failure("cannot write " + a.out + ": " + ec.message());
    path = a.out;
  }
  out.line("saved " + std::to_string(*size) + " bytes from " + a.address + " to " + path);
  out.document({{"ok", true}, {"out", path}, {"address", *base}, {"bytes", *size}});
}

struct UpgradeArgs {
  std::string image;
  bool batch = false;
  bool inBoot = false;
};

void runUpgrade(const CommandSet& set, const UpgradeArgs& a, Output& out) {
  QFile f(QString::fromStdString(a.image));
  if (!f.open(QIODevice::ReadOnly)) throw UsageError("cannot open " + a.image + ": " + f.errorString().toStdString());
  if (f.size() > kMaxUpgradeImage) throw UsageError(a.image + " is larger than 2 MB, the largest firmware image");
  const QByteArray image = f.readAll();
  if (image.isEmpty()) throw UsageError(a.image + " is empty");
  const Connection c = resolveConnection(set.connection);
  if (!c.serial) throw UsageError("the upgrade runs over the USB serial port: give --serial PORT");
  Session s(c);
  auto& tcp = s.tcp();
  if (!a.inBoot) {
    // The boot loader takes over after the write; its echo may not come.
    s.await([&](InstrumentLink::Done d) { return tcp.PostWrite(SYS_CMD, kSysCmdEnterBoot, std::move(d)); });
    if (!tcp.serialOpen()) {
      tcp.ReopenSerial();
      s.waitFor([&] { return tcp.serialOpen(); }, 10000);
      s.throwIfLinkLost();
    }
  }
  JobWatch watch(s, out, "upgrade");
  int upgraded = 0;
  QObject::connect(&tcp, &InstrumentLink::jobFinished, &watch.ctx, [&](const JobFinished& f) {
    if (f.kind == JobKind::Upgrade && f.result == JobResult::Ok) ++upgraded;
  });
  tcp.SetAutoUpgrade(a.batch);
  auto done = std::make_shared<std::optional<Completion>>();
  tcp.StartUpgrade(image, QFileInfo(f).fileName(), [done](const Completion& c) { *done = c; });
  // In batch mode the cable comes out between instruments; the job reopens.
  s.waitFor([&] { return done->has_value() || interrupted() || (!a.batch && s.linkLost()); }, INT32_MAX);
  if (!a.batch) s.throwIfLinkLost();
  if (!done->has_value()) {
    tcp.StopUpgrade();
    s.waitFor([&] { return done->has_value(); }, 2000);
    out.endProgress();
    if (!a.batch) throw Failure("interrupted; the upgrade was stopped");
    out.document({{"ok", true}, {"upgraded", upgraded}});
    return;
  }
  out.endProgress();
  if (!(*done)->ok())
    throw Failure("the upgrade failed: " + (watch.lines.empty() ? s.failure(**done) : watch.lines.back()));
  out.document({{"ok", true}, {"upgraded", 1}, {"bytes", image.size()}});
}

}  // namespace

void addTransferCommands(CLI::App& app, CommandSet& set) {
  auto up = std::make_shared<UploadArgs>();
  auto* u = app.add_subcommand("upload", "copy a folder into the instrument's file system under 0:/KORVATO");
  u->add_option("DIR", up->dir, "folder to copy")->required();
  u->add_option("--root", up->root, "the folder that stands for 0:/KORVATO (default: the current folder)");
  runs(u, set, up, runUpload);

  auto rb = std::make_shared<ReadbackArgs>();
  auto* r = app.add_subcommand("readback", "read SIZE bytes of target memory from ADDR into a file");
  r->add_option("ADDR", rb->address, "start address")->required();
  r->add_option("SIZE", rb->size, "bytes, a whole number of kB (64K, 1M …)")->required();
  r->add_option("--out", rb->out, "file (default: read_0x<ADDR>_<N>kB in the current folder)");
  runs(r, set, rb, runReadback);

  auto ug = std::make_shared<UpgradeArgs>();
  auto* g = app.add_subcommand("upgrade", "write a firmware image through the boot loader (USB serial)");
  g->add_option("IMAGE", ug->image, "raw binary image, up to 2 MB")->required();
  g->add_flag("--batch", ug->batch, "after each instrument wait for the next one, until interrupted");
  g->add_flag("--in-boot", ug->inBoot, "the instrument already runs its boot loader");
  runs(g, set, ug, runUpgrade);
}

}  // namespace korvato::cli
