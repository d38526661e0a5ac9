/*
 * Runs a table of wanted paths through DialogFolder, which must answer with the path's own folder
 * or fall back to the home folder.
 */
#include "base/dialog_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace korvato {
namespace {

// A dialog never opens where listing the folder can block the application.
TEST(DialogFolder, PseudoFileSystemsAndMissingFoldersGiveHome) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  // The results are compared as text, so the path has to be in its normal form.
  const QString real = QDir::cleanPath(tmp.path());
  // A missing folder is not climbed: "/gone/x.csv" below the existing temporary folder gives home,
  // not that folder. A file that exists or not in a real folder gives the folder.
  const struct {
    QString wanted;
    QString opened;
  } cases[] = {{QStringLiteral("/proc"), QDir::homePath()},
               {QStringLiteral("/proc/self/fd"), QDir::homePath()},
               {QStringLiteral("/proc/kmsg"), QDir::homePath()},  // a file there: its folder is /proc
               {QStringLiteral("/sys/class"), QDir::homePath()},
               {QStringLiteral("/dev"), QDir::homePath()},
               {QStringLiteral("/dev/shm"), QDir::homePath()},
               {real + QStringLiteral("/gone/x.csv"), QDir::homePath()},
               {QString(), QDir::homePath()},
               {real, real},
               {real + QStringLiteral("/cap.csv"), real}};
  for (const auto& c : cases) EXPECT_EQ(DialogFolder(c.wanted), c.opened) << c.wanted.toStdString();
  EXPECT_TRUE(IsPseudoFileSystem(QStringLiteral("/proc/1")));
  EXPECT_FALSE(IsPseudoFileSystem(real));
}

}  // namespace
}  // namespace korvato
