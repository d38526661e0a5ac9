/*
 * Picks the folder the program works in and fills it with the installed files. ChooseAppFolder
 * settles on one of three candidates, FindInstalledData looks for a source, and SeedAppFolder
 * copies from that source into the chosen folder. Whether a file already in place is replaced
 * depends on three MD5 sums: that of the installed file, that of the file in place, and the one
 * recorded at an earlier seeding. The record is read before the copying and written after it.
 */
#include "app_folders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>
#include <optional>

#include "base/atomic_file.h"

namespace korvato {

bool FileAndFolderWritable(const QString& file) {
  const QFileInfo info(file);
  return info.isFile() && info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
}

AppFolder ChooseAppFolder(const QString& configDir, const QString& executableDir, const QString& perUserDir,
                          const WritableProbe& writable) {
  // A given folder is taken without probing it; a relative one is resolved against the current
  // directory.
  if (!configDir.isEmpty()) return {QDir(configDir).absolutePath(), AppFolderKind::Given};
  if (writable(QDir(executableDir).filePath(QStringLiteral("app.ini"))))
    return {QDir(executableDir).absolutePath(), AppFolderKind::Portable};
  return {perUserDir, AppFolderKind::PerUser};
}

QString PerUserAppFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/korvato");
}

QString FindInstalledData(const QString& executableDir, const QString& exclude) {
  // Canonical paths resolve symbolic links, so the excluded folder is recognised by whatever route
  // it is reached. A path that does not exist gives an empty string, which no existing folder
  // equals.
  const QString excluded = QFileInfo(exclude).canonicalFilePath();
  auto usable = [&](const QString& dir) {
    const QFileInfo info(dir);
    return info.isDir() && info.canonicalFilePath() != excluded;
  };
  const QString besideBin = QDir::cleanPath(executableDir + QStringLiteral("/../share/korvato"));
  if (usable(besideBin)) return besideBin;
  for (const QString& d : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
    const QString candidate = d + QStringLiteral("/korvato");
    if (usable(candidate)) return candidate;
  }
  return {};
}

namespace {

using Record = QMap<QString, QByteArray>;  // relative path -> MD5 (hex)

std::optional<QByteArray> ReadAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return f.readAll();
}

QByteArray Md5Hex(const QByteArray& data) { return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex(); }

// "<md5>  <path>" lines, as md5sum writes them.
Record ReadRecord(const QString& file) {
  Record r;
  const auto data = ReadAll(file);
  if (!data) return r;
  for (const QByteArray& line : data->split('\n')) {
    const int gap = line.indexOf("  ");
    // An MD5 in hex has 32 digits, so the first double space must stand at index 32 and the path
    // starts at 34. Other lines are dropped, among them the empty piece after the last newline,
    // where indexOf gives -1.
    if (gap == 32) r.insert(QString::fromUtf8(line.mid(gap + 2)), line.left(gap));
  }
  return r;
}

QByteArray FormatRecord(const Record& r) {
  QByteArray out;
  for (auto it = r.cbegin(); it != r.cend(); ++it) out += it.value() + "  " + it.key().toUtf8() + '\n';
  return out;
}

}  // namespace

SeedReport SeedAppFolder(const QString& installedDir, const QString& appDir) {
  SeedReport report;
  if (installedDir.isEmpty()) return report;
  const QDir from(installedDir), to(appDir);
  const QString recordPath = to.filePath(QString::fromLatin1(kSeedRecord));
  Record record = ReadRecord(recordPath);
  // Compared at the end, so that a run which changes nothing does not rewrite the record.
  const Record before = record;

  QDirIterator it(installedDir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString rel = from.relativeFilePath(it.next());
    if (rel.contains(QLatin1Char('\n'))) continue;  // not representable in the record
    const auto shipped = ReadAll(from.filePath(rel));
    if (!shipped) {
      report.failed << rel + QStringLiteral(": cannot be read");
      continue;
    }
    const QByteArray shippedMd5 = Md5Hex(*shipped);
    const QString target = to.filePath(rel);
    if (QFileInfo::exists(target)) {
      const auto current = ReadAll(target);
      // An unreadable file gets an empty sum, which matches no shipped one, and so ends up among
      // the kept files.
      const QByteArray currentMd5 = current ? Md5Hex(*current) : QByteArray();
      // With sum A both recorded and in place, a shipped B replaces the file and B is recorded.
      // With C in place instead, the file is kept and the record still says A.
      if (currentMd5 == shippedMd5) {
        // An identical file is recorded even if seeding did not put it there, so a later installed
        // version may replace it.
        record.insert(rel, shippedMd5);
        continue;
      }
      // Only a file still as it was seeded may be replaced by a newer version.
      if (!current || record.value(rel) != currentMd5) {
        report.kept << rel;
        continue;
      }
    }
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
      report.failed << rel + QStringLiteral(": cannot create its folder");
      continue;
    }
    if (const WriteResult written = WriteFileAtomic(target, *shipped); !written) {
      report.failed << rel + QStringLiteral(": ") + written.reason;
      continue;
    }
    record.insert(rel, shippedMd5);
    report.copied << rel;
  }
  if (record != before)
    if (const WriteResult written = WriteFileAtomic(recordPath, FormatRecord(record)); !written)
      report.failed << QString::fromLatin1(kSeedRecord) + QStringLiteral(": ") + written.reason;
  return report;
}

}  // namespace korvato
