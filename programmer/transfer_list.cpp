#include "programmer/transfer_list.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <set>

#include "base/cp936.h"

namespace korvato {
namespace {

constexpr QDir::Filters kListed = QDir::NoDotAndDotDot | QDir::NoSymLinks;

void AddTree(const QString& dir, std::vector<FileEntry>& folders, std::vector<FileEntry>& files) {
  const QDir d(dir);
  for (const QFileInfo& f : d.entryInfoList(QDir::Files | kListed, QDir::Name))
    files.push_back({f.fileName().toStdString(), dir.toStdString(), "File"});
  for (const QFileInfo& sub : d.entryInfoList(QDir::Dirs | kListed, QDir::Name)) {
    const QString path = sub.absoluteFilePath();
    folders.push_back({"", path.toStdString(), "Dir"});
    AddTree(path, folders, files);
  }
}

QString AppPath(const std::string& appDir) {
  return QDir::cleanPath(QDir(QString::fromStdString(appDir)).absolutePath());
}

// The folders from the application folder down to `chosen`, without the
// application folder itself.
std::vector<FileEntry> FolderChain(const QString& app, const QString& chosen) {
  std::vector<FileEntry> folders;
  QString path = app;
  const QString below = QDir(app).relativeFilePath(chosen);
  if (below != QLatin1String("."))
    for (const QString& part : below.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
      path += QLatin1Char('/') + part;
      folders.push_back({"", path.toStdString(), "Dir"});
    }
  return folders;
}

TransferList FolderChecked(const std::string& appDir, const std::string& folder) {
  TransferList list;
  const QString app = AppPath(appDir);
  const QString chosen = QDir::cleanPath(QDir(app).absoluteFilePath(QString::fromStdString(folder)));
  list.folder = chosen.toStdString();
  if (chosen != app && !chosen.startsWith(app + QLatin1Char('/'))) {
    list.error = TransferListError::OutsideAppDir;
    return list;
  }
  const QFileInfo info(chosen);
  if (!info.isDir() || info.isSymLink()) list.error = TransferListError::Missing;
  return list;
}

struct JobFile {
  QString name;
  QByteArray md5;  // hex
  qint64 size = -1;
};

// "脚本: job.lua  大小: 12  MD5: …" and "数据文件 #1: fw.bin  大小: …" of
// the status file, script first.
std::vector<JobFile> StatusFiles(const QByteArray& status) {
  static const QRegularExpression line(QStringLiteral("^[^:]+: (.+)  大小: (\\d+)  MD5: ([0-9a-f]{32})$"));
  std::vector<JobFile> files;
  for (const QByteArray& raw : status.split('\n')) {
    const QString text = FromCp936(raw).trimmed();
    const auto m = line.match(text);
    if (m.hasMatch()) files.push_back({m.captured(1), m.captured(3).toLatin1(), m.captured(2).toLongLong()});
  }
  return files;
}

// "算法文件 #1: 0:/KORVATO/Programmer/Algo/…" of the status file: the images
// the job's rows load on the instrument.
std::vector<std::string> StatusImages(const QByteArray& status) {
  static const QRegularExpression line(QStringLiteral("^算法文件 #\\d+: (0:/.+)$"));
  std::vector<std::string> images;
  for (const QByteArray& raw : status.split('\n')) {
    const auto m = line.match(FromCp936(raw).trimmed());
    if (m.hasMatch()) images.push_back(m.captured(1).toStdString());
  }
  return images;
}

bool Unchanged(const QString& path, const JobFile& f) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() != f.size) return false;
  QCryptographicHash md5(QCryptographicHash::Md5);
  return md5.addData(&file) && md5.result().toHex() == f.md5;
}

}  // namespace

TransferList CheckOutputFolder(const std::string& appDir, const std::string& folder) {
  TransferList list = FolderChecked(appDir, folder);
  if (list.error == TransferListError::OutsideAppDir || list.error == TransferListError::Missing) return list;
  if (QString::fromStdString(list.folder) == AppPath(appDir)) list.error = TransferListError::AppDirItself;
  return list;
}

TransferList BuildTransferList(const std::string& appDir, const std::string& folder) {
  TransferList list = FolderChecked(appDir, folder);
  if (list.error != TransferListError::None) return list;
  const QString chosen = QString::fromStdString(list.folder);
  std::vector<FileEntry> folders = FolderChain(AppPath(appDir), chosen), files;
  AddTree(chosen, folders, files);
  list.entries = std::move(folders);
  list.entries.insert(list.entries.end(), files.begin(), files.end());
  return list;
}

TransferList BuildJobTransferList(const std::string& appDir, const std::string& folder, const std::string& jobName) {
  TransferList list = CheckOutputFolder(appDir, folder);
  if (list.error != TransferListError::None) return list;
  const QString chosen = QString::fromStdString(list.folder);
  const QDir dir(chosen);
  const QString statusName = QString::fromStdString(jobName) + QStringLiteral(".txt");
  const QString scriptName = QString::fromStdString(jobName) + QStringLiteral(".lua");
  QFile statusFile(dir.filePath(statusName));
  if (jobName.empty() || !statusFile.open(QIODevice::ReadOnly)) {
    list.error = TransferListError::NoJob;
    list.file = statusName.toStdString();
    return list;
  }
  const QByteArray status = statusFile.read(1 << 20);
  std::vector<JobFile> files = StatusFiles(status);
  if (files.empty() || files.front().name != scriptName) {
    list.error = TransferListError::NoJob;
    list.file = statusName.toStdString();
    return list;
  }
  for (const JobFile& f : files)
    if (f.name.contains(QLatin1Char('/')) || !Unchanged(dir.filePath(f.name), f)) {
      list.error = TransferListError::JobChanged;
      list.file = f.name.toStdString();
      return list;
    }

  list.entries = FolderChain(AppPath(appDir), chosen);
  const std::string at = chosen.toStdString();
  for (std::size_t i = 1; i < files.size(); ++i) list.entries.push_back({files[i].name.toStdString(), at, "File"});
  list.entries.push_back({statusName.toStdString(), at, "File"});
  list.entries.push_back({scriptName.toStdString(), at, "File"});

  std::set<QString> named{statusName};
  for (const JobFile& f : files) named.insert(f.name);
  QDirIterator it(chosen, QDir::Files | kListed, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString rel = dir.relativeFilePath(it.next());
    if (!named.count(rel)) list.notSent.push_back(rel.toStdString());
  }
  std::sort(list.notSent.begin(), list.notSent.end());

  QFile script(dir.filePath(scriptName));
  if (script.open(QIODevice::ReadOnly)) {
    static const QRegularExpression load(QStringLiteral("dofile\\(\"(0:/[^\"]+)\"\\)"));
    for (auto m = load.globalMatch(FromCp936(script.read(1 << 20))); m.hasNext();)
      list.loads.push_back(m.next().captured(1).toStdString());
  }
  for (std::string& image : StatusImages(status))
    if (std::find(list.loads.begin(), list.loads.end(), image) == list.loads.end()) list.loads.push_back(std::move(image));
  return list;
}

}  // namespace korvato
