#include "programmer/transfer_list.h"

#include <QDir>
#include <QFileInfo>

namespace korvato {
namespace {

constexpr QDir::Filters kListed = QDir::NoDotAndDotDot | QDir::NoSymLinks;

void addTree(const QString& dir, std::vector<FileEntry>& folders, std::vector<FileEntry>& files) {
  const QDir d(dir);
  for (const QFileInfo& f : d.entryInfoList(QDir::Files | kListed, QDir::Name))
    files.push_back({f.fileName().toStdString(), dir.toStdString(), "File"});
  for (const QFileInfo& sub : d.entryInfoList(QDir::Dirs | kListed, QDir::Name)) {
    const QString path = sub.absoluteFilePath();
    folders.push_back({"", path.toStdString(), "Dir"});
    addTree(path, folders, files);
  }
}

}  // namespace

TransferList buildTransferList(const std::string& appDir, const std::string& folder) {
  TransferList list;
  const QString app = QDir::cleanPath(QDir(QString::fromStdString(appDir)).absolutePath());
  const QString chosen = QDir::cleanPath(QDir(app).absoluteFilePath(QString::fromStdString(folder)));
  list.folder = chosen.toStdString();
  if (chosen != app && !chosen.startsWith(app + QLatin1Char('/'))) {
    list.error = TransferListError::OutsideAppDir;
    return list;
  }
  const QFileInfo info(chosen);
  if (!info.isDir() || info.isSymLink()) {
    list.error = TransferListError::Missing;
    return list;
  }

  std::vector<FileEntry> folders, files;
  QString path = app;
  const QString below = QDir(app).relativeFilePath(chosen);
  if (below != QLatin1String("."))
    for (const QString& part : below.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
      path += QLatin1Char('/') + part;
      folders.push_back({"", path.toStdString(), "Dir"});
    }
  addTree(chosen, folders, files);
  list.entries = std::move(folders);
  list.entries.insert(list.entries.end(), files.begin(), files.end());
  return list;
}

}  // namespace korvato
