#include "base/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <system_error>
#include <utility>

#ifdef Q_OS_WIN
#include <io.h>

#include <filesystem>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#endif

namespace korvato {
namespace {

QString SystemReason(int error) { return QString::fromStdString(std::system_category().message(error)); }

// A name beside the file that nothing else uses: the stage is created
// exclusively, so a second writer of the same file gets a name of its own.
QString StagingName(const QString& path) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  QString name = path + QLatin1Char('.');
  for (int i = 0; i < 6; ++i) name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(62)]);
  return name;
}

// The data and the file's size on the disk, not only in the system's cache.
bool SyncToDisk(int handle, QString* reason) {
#ifdef Q_OS_WIN
  if (_commit(handle) == 0) return true;
#else
  if (::fsync(handle) == 0) return true;
#endif
  *reason = SystemReason(errno);
  return false;
}

// The folder entry made by a rename. A file system that cannot sync a
// folder says so with EINVAL; the data is on the disk already.
WriteResult SyncFolderOf(const QString& path) {
#ifdef Q_OS_WIN
  Q_UNUSED(path);  // NTFS journals its folder entries
  return {};
#else
  const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};  // a folder we may write but not read: nothing to sync through
  const int synced = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  if (synced != 0 && error != EINVAL && error != ENOTSUP) return WriteResult::Failed(SystemReason(error));
  return {};
#endif
}

// Where the bytes go: a link is followed, so that it stays a link.
QString Resolved(const QString& path) {
  const QFileInfo info(path);
  if (!info.isSymLink()) return path;
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

}  // namespace

WriteResult WriteResult::Failed(QString why) {
  WriteResult r;
  r.reason = why.isEmpty() ? QStringLiteral("Unknown error") : std::move(why);
  return r;
}

WriteResult WriteFileAtomic(const QString& path, QByteArrayView bytes) {
  StagedFile file(path);
  if (WriteResult written = file.Write(bytes); !written) return written;
  return file.Commit();
}

StagedFile::StagedFile(QString path) : path_(Resolved(path)) {}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : path_(std::move(other.path_)), staging_(std::exchange(other.staging_, QString())) {}

StagedFile::~StagedFile() {
  if (!staging_.isEmpty()) QFile::remove(staging_);
}

WriteResult StagedFile::Write(QByteArrayView bytes) {
  if (!staging_.isEmpty()) QFile::remove(std::exchange(staging_, QString()));
  const QFileInfo target(path_);
  if (target.isDir()) return WriteResult::Failed(SystemReason(EISDIR));
  // A file its owner made read-only is not replaced behind their back.
  if (target.exists() && !target.isWritable()) return WriteResult::Failed(SystemReason(EACCES));

  QFile file;
  for (int attempt = 0;; ++attempt) {
    file.setFileName(StagingName(path_));
    // Unbuffered: a write the disk refuses fails here, where it is checked,
    // and not later in a flush whose error could go unseen.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) break;
    if (attempt == 8 || !file.exists()) return WriteResult::Failed(file.errorString());
  }
  const auto discard = [&file](QString why) {
    file.close();
    file.remove();
    return WriteResult::Failed(std::move(why));
  };
  if (target.exists()) QFile::setPermissions(file.fileName(), target.permissions());

  for (qsizetype done = 0; done < bytes.size();) {
    const qint64 n = file.write(bytes.data() + done, bytes.size() - done);
    if (n <= 0) return discard(file.errorString());
    done += qsizetype(n);
  }
  QString reason;
  if (!file.flush()) return discard(file.errorString());
  if (!SyncToDisk(file.handle(), &reason)) return discard(reason);
  file.close();
  if (file.error() != QFileDevice::NoError) return discard(file.errorString());
  staging_ = file.fileName();
  return {};
}

WriteResult StagedFile::Commit() {
  if (staging_.isEmpty()) return WriteResult::Failed(SystemReason(ENOENT));
  WriteResult moved = ReplaceFile(staging_, path_);
  if (moved) staging_.clear();
  return moved;
}

WriteResult ReplaceFile(const QString& from, const QString& to) {
#ifdef Q_OS_WIN
  std::error_code ec;
  std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()),
                          ec);
  if (ec) return WriteResult::Failed(QString::fromStdString(ec.message()));
#else
  if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
    return WriteResult::Failed(SystemReason(errno));
#endif
  return SyncFolderOf(to);
}

}  // namespace korvato
