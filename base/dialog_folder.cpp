/*
 * Picks the folder a file dialog starts in. DialogFolder reduces the wanted path to an existing
 * folder and falls back to home when IsPseudoFileSystem recognises it, first by its path and then
 * by the type of the mounted file system.
 */
#include "base/dialog_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace korvato {

bool IsPseudoFileSystem(const QString& folder) {
  const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  for (const char* root : {"/proc", "/sys", "/dev"}) {
    const QString r = QString::fromLatin1(root);
    // The added slash keeps a sibling such as /devices from matching /dev.
    if (path == r || path.startsWith(r + QLatin1Char('/'))) return true;
  }
  // The same file systems mounted elsewhere.
  static const QByteArray kPseudo[] = {"proc",     "sysfs",   "devtmpfs",   "devpts",    "debugfs",    "tracefs",
                                       "cgroup",   "cgroup2", "securityfs", "configfs",  "bpf",        "pstore",
                                       "efivarfs", "fusectl", "mqueue",     "hugetlbfs", "binfmt_misc"};
  const QByteArray type = QStorageInfo(path).fileSystemType();
  for (const QByteArray& t : kPseudo)
    if (type == t) return true;
  return false;
}

QString DialogFolder(const QString& wanted) {
  QString dir = wanted;
  // Goes up one level only: /a/b/x.txt gives /a/b, and if that is missing too, home is used.
  if (!dir.isEmpty() && !QFileInfo(dir).isDir()) dir = QFileInfo(dir).absolutePath();
  if (dir.isEmpty() || !QFileInfo(dir).isDir() || IsPseudoFileSystem(dir)) return QDir::homePath();
  return QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
}

}  // namespace korvato
