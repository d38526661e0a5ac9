#pragma once
// Files are replaced whole: the new bytes go into a temporary file beside the
// target, every write is checked, the data is flushed and synced to the disk,
// and only then is the temporary renamed over the old file (and the folder
// synced). A crash or a full disk leaves the old file or the new one, never
// half of one, and nothing says "written" before the bytes are on the disk.
#include <QByteArrayView>
#include <QString>

namespace korvato {

// What became of a write: `reason` is empty when the file holds the new
// bytes, else it says why not, in words a caller can show next to the file's
// name. True (as a bool) when written.
struct WriteResult {
  QString reason;
  bool Ok() const { return reason.isEmpty(); }
  explicit operator bool() const { return Ok(); }
  static WriteResult Failed(QString why);
};

[[nodiscard]] WriteResult WriteFileAtomic(const QString& path, QByteArrayView bytes);

// One file's new content, written and synced beside the target and put in
// its place only by Commit(). Several files staged first and committed
// together keep all their old versions when any one of them cannot be
// written (a full disk stops them before any rename). An uncommitted stage
// is removed when it goes.
class StagedFile {
 public:
  explicit StagedFile(QString path);
  ~StagedFile();
  StagedFile(StagedFile&& other) noexcept;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  StagedFile& operator=(StagedFile&&) = delete;

  const QString& Path() const { return path_; }
  [[nodiscard]] WriteResult Write(QByteArrayView bytes);
  // Renames the written stage over the file and syncs the folder.
  [[nodiscard]] WriteResult Commit();

 private:
  QString path_;     // the file to replace (a link's target, when it is one)
  QString staging_;  // the temporary beside it, once written
};

// Renames `from` over `to` (replacing it in one step) and syncs the folder
// of `to`, so that the rename itself survives a power cut.
[[nodiscard]] WriteResult ReplaceFile(const QString& from, const QString& to);

}  // namespace korvato
