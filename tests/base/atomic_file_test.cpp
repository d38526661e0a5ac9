/*
 * Checks that WriteFileAtomic and StagedFile either replace a file completely or leave the old one
 * as it was. The tests write into a temporary folder or a small full disk, then compare the bytes
 * and the folder listing, where a leftover stage would show.
 */
#include "base/atomic_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>

#include "full_disk.h"

namespace korvato {
namespace {

// The marker keeps an unreadable file apart from an empty one, which reads as no bytes.
QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

TEST(AtomicFile, ReplacesTheFileWholeAndLeavesNothingBeside) {
  QTemporaryDir dir;
  const QString path = dir.filePath("app.ini");
  ASSERT_TRUE(WriteFileAtomic(path, "first, longer text"));
  // The explicit length keeps the zero byte inside the data. The new content is shorter than the
  // old, so a leftover tail would show.
  ASSERT_TRUE(WriteFileAtomic(path, QByteArray("a\0b", 3)));
  EXPECT_EQ(Read(path), QByteArray("a\0b", 3));
  ASSERT_TRUE(WriteFileAtomic(path, QByteArrayView()));
  EXPECT_EQ(Read(path), QByteArray());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"app.ini"});
}

TEST(AtomicFile, AFileThatCannotBeWrittenSaysWhy) {
  QTemporaryDir dir;
  const QString path = dir.filePath("no-such-folder/x.csv");
  const WriteResult missing = WriteFileAtomic(path, "x");
  EXPECT_FALSE(missing);
  EXPECT_FALSE(missing.reason.isEmpty());
  EXPECT_FALSE(QFile::exists(path));
  // A folder where the file should be is no file to replace.
  EXPECT_FALSE(WriteFileAtomic(dir.path(), "x"));
  EXPECT_TRUE(QFileInfo(dir.path()).isDir());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

TEST(AtomicFile, KeepsTheModeOfTheFileAndWritesThroughALink) {
  QTemporaryDir dir;
  const QString path = dir.filePath("app.ini");
  ASSERT_TRUE(WriteFileAtomic(path, "old"));
  // This is mode 0640, unlike the common defaults 0600 and 0644, so a replacement that took a
  // default mode would be noticed.
  const auto mode = QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
  ASSERT_TRUE(QFile::setPermissions(path, mode));
  ASSERT_TRUE(QFile::link(path, dir.filePath("link.ini")));
  ASSERT_TRUE(WriteFileAtomic(dir.filePath("link.ini"), "new"));
  // Renaming a stage onto the link's own path would turn the link into a plain file and leave the
  // target old.
  EXPECT_TRUE(QFileInfo(dir.filePath("link.ini")).isSymLink());
  EXPECT_EQ(Read(path), "new");
  namespace fs = std::filesystem;
  // Qt's permissions also carry bits for the current user, so the plain mode is asked of
  // std::filesystem.
  EXPECT_EQ(fs::status(path.toStdString()).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// The disk fills up: every file keeps its old bytes, no stage is left beside
// it, and the reason is the system's.
TEST(AtomicFile, AFullDiskKeepsTheOldFilesAndSaysWhy) {
  test::FullDisk disk;
  ASSERT_TRUE(disk.ok());
  const QString ini = disk.filePath("app.ini"), script = disk.filePath("demo.lua");
  ASSERT_TRUE(WriteFileAtomic(ini, "[Main]\nIPAddr=127.0.0.1\n"));
  ASSERT_TRUE(WriteFileAtomic(script, "print(1)"));
  disk.Fill();
  const WriteResult full = WriteFileAtomic(ini, QByteArray(3000, 'x'));
  // Two files staged together: the one that fits is not renamed either.
  StagedFile first(script), second(ini);
  // Zero bytes can be staged even now, while the 3000 of the second file cannot.
  const WriteResult firstStaged = first.Write(QByteArrayView());
  const WriteResult secondStaged = second.Write(QByteArray(3000, 'y'));
  // The results are checked after this call, so an ASSERT that leaves the test early cannot skip
  // it.
  disk.Release();

  EXPECT_FALSE(full);
  // Either system text passes: ENOSPC for a full device or EFBIG for a file past its size limit.
  EXPECT_TRUE(full.reason == "No space left on device" || full.reason == "File too large") << full.reason.toStdString();
  EXPECT_TRUE(firstStaged);
  EXPECT_FALSE(secondStaged);
  EXPECT_EQ(Read(ini), "[Main]\nIPAddr=127.0.0.1\n");
  EXPECT_EQ(Read(script), "print(1)");
  const auto beside = [&] {
    return QDir(disk.path()).entryList({"app.ini*", "demo.lua*"}, QDir::Files | QDir::Hidden);
  };
  // The three are app.ini, demo.lua and the uncommitted stage of first; a stage left by second
  // would make four.
  EXPECT_EQ(beside().size(), 3) << beside().join(' ').toStdString();  // the first stage, until it goes
  ASSERT_TRUE(first.Commit());
  EXPECT_EQ(Read(script), "");
  EXPECT_EQ(beside(), (QStringList{"app.ini", "demo.lua"}));
}

}  // namespace
}  // namespace korvato
