// upload, readback, upgrade: the worker's long jobs, followed through the
// host's labels, log lines and progress until the worker is idle again.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "base/numbers.h"
#include "commands.h"
#include "errors.h"
#include "link/registers.h"
#include "link/sink.h"
#include "session.h"
#include "transfer/payloads.h"
#include "transfer/readback_job.h"

namespace korvato::cli {
namespace {

constexpr qint64 kMaxUpgradeImage = 2097152;

// What a job said while it ran: the log lines of one box and the last text
// of one label.
struct JobWatch {
  JobWatch(Session& s, Output& out, LogBox box, const QString& label, const std::string& bar) {
    QObject::connect(&s.tcp(), &TFormTcp::logLine, &ctx, [this, box, &out](int b, const QString& text) {
      if (b != int(box)) return;
      lines.push_back(text.toStdString());
      if (!hide || !hide(lines.back())) out.line(lines.back());
    });
    QObject::connect(&s.tcp(), &TFormTcp::labelText, &ctx, [this, label](const QString& name, const QString& text) {
      if (name == label) lastLabel = text.toStdString();
    });
    QObject::connect(&s.tcp(), &TFormTcp::progress, &ctx, [&out, bar](int p) { out.progress(bar, p); });
  }
  QObject ctx;
  std::vector<std::string> lines;
  std::string lastLabel;
  std::function<bool(const std::string&)> hide;  // lines kept but not shown
};

// Waits for the posted job to end; the jobs time out on their own.
void waitJob(Session& s) {
  s.drain();
  s.waitFor([&] { return s.tcp().workerState() == 0 || interrupted() || s.linkLost(); }, INT32_MAX);
  s.throwIfLinkLost();
  if (interrupted()) {
    s.tcp().StopTransfer();
    s.waitIdle(2000);
    throw Failure("interrupted; the transfer was stopped");
  }
  s.drain();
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
  JobWatch watch(s, out, LogBox::MemoLuaOut, QStringLiteral("LabelTransFile"), "upload");
  s.tcp().SetFileLog(true);
  s.tcp().PostFileTransfer(entries, root);
  waitJob(s);
  out.endProgress();
  const bool ok = watch.lastLabel.rfind("传输成功", 0) == 0;
  if (!ok) throw Failure("the upload did not complete: " + watch.lastLabel);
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
  const std::string refusal = ReadbackSizeRefusal(*size);
  if (!refusal.empty()) throw UsageError("SIZE refused: " + refusal);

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
  JobWatch watch(s, out, LogBox::MemoLuaOut, QStringLiteral("LabelTransFile"), "readback");
  // The scratch folder is no place the user should look for the file.
  if (scratch) watch.hide = [](const std::string& l) { return l.rfind("保存到文件: ", 0) == 0; };
  s.tcp().PostReadback(uint32_t(*base), uint32_t(*size), folder);
  waitJob(s);
  out.endProgress();
  const std::string made = (folder + "/").toStdString() + ReadbackFileName(uint32_t(*base), uint32_t(*size));
  const bool saved = std::any_of(watch.lines.begin(), watch.lines.end(),
                                 [&](const std::string& l) { return l == "保存到文件: " + made; });
  if (!saved)
    throw Failure("the read-back did not complete: " + (watch.lines.empty() ? watch.lastLabel : watch.lines.back()));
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

int percentIn(const std::string& label) {
  // "进度：N%"
  const size_t colon = label.find("：");
  if (colon == std::string::npos) return -1;
  return std::atoi(label.c_str() + colon + std::string("：").size());
}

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
    tcp.PostWrite(SYS_CMD, kSysCmdEnterBoot);
    s.waitIdle(c.timeoutMs + 1500);
    if (!tcp.serialOpen()) {
      tcp.ReopenSerial();
      s.waitFor([&] { return tcp.serialOpen(); }, 10000);
      s.throwIfLinkLost();
    }
  }
  std::string lastLine;
  int completed = 0;
  QObject ctx;
  QObject::connect(&tcp, &TFormTcp::logLine, &ctx, [&](int box, const QString& text) {
    if (box != int(LogBox::MainMemo1)) return;
    lastLine = text.toStdString();
    if (lastLine == "4.程序传输完成") ++completed;
    out.line(lastLine);
  });
  QObject::connect(&tcp, &TFormTcp::labelText, &ctx, [&](const QString& name, const QString& text) {
    if (name != QStringLiteral("LabelUpgrade")) return;
    const int p = percentIn(text.toStdString());
    if (p >= 0) out.progress("upgrade", p);
  });
  tcp.SetAutoUpgrade(a.batch);
  tcp.StartUpgrade(image, QFileInfo(f).fileName());
  s.drain();
  // In batch mode the cable comes out between instruments; the job reopens.
  s.waitFor([&] { return tcp.workerState() == 0 || interrupted() || (!a.batch && s.linkLost()); }, INT32_MAX);
  if (!a.batch) s.throwIfLinkLost();
  if (interrupted()) {
    tcp.StopUpgrade();
    s.waitIdle(2000);
    out.endProgress();
    if (!a.batch) throw Failure("interrupted; the upgrade was stopped");
    out.document({{"ok", true}, {"upgraded", completed}});
    return;
  }
  s.drain();
  out.endProgress();
  if (lastLine != "5.升级成功，已复位") throw Failure("the upgrade failed: " + lastLine);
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
