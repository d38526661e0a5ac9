#include "base/atomic_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace korvato {
namespace {

QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

TEST(AtomicFile, ReplacesTheFileWholeAndLeavesNothingBeside) {
  QTemporaryDir dir;
  const QString path = dir.filePath("app.ini");
  ASSERT_TRUE(WriteFileAtomic(path, "first, longer text"));
  ASSERT_TRUE(WriteFileAtomic(path, QByteArray("a\0b", 3)));
  EXPECT_EQ(Read(path), QByteArray("a\0b", 3));
  ASSERT_TRUE(WriteFileAtomic(path, QByteArrayView()));
  EXPECT_EQ(Read(path), QByteArray());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"app.ini"});
}

TEST(AtomicFile, AFileThatCannotBeWrittenSaysWhy) {
  QTemporaryDir dir;
  const QString path = dir.filePath("no-such-folder/x.csv");
  QString error;
  EXPECT_FALSE(WriteFileAtomic(path, "x", &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFile::exists(path));
  // A folder where the file should be is no file to replace.
  EXPECT_FALSE(WriteFileAtomic(dir.path(), "x"));
  EXPECT_TRUE(QFileInfo(dir.path()).isDir());
}

}  // namespace
}  // namespace korvato
