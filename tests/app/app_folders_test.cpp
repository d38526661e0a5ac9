// Which application folder a start uses, and seeding it from the installed
// files without touching what the user changed.
#include "app/app_folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace korvato {
namespace {

// A failed ASSERT here leaves only this helper; the calling test is marked failed but carries on.
void Write(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(data);
}

// The marker text keeps an absent file distinct from an empty one in comparisons.
QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(AppFolder, RuleTable) {
  const QString exe = QStringLiteral("/opt/korvato/bin"), user = QStringLiteral("/home/u/.local/share/korvato");
  struct Case {
    const char* what;
    QString configDir;
    bool iniWritable;  // the executable's folder holds an app.ini this user may write
    QString wantPath;
    AppFolderKind wantKind;
  } cases[] = {
      {"--config-dir wins over a portable folder", QStringLiteral("/tmp/mine"), true, QStringLiteral("/tmp/mine"),
       AppFolderKind::Given},
      {"--config-dir wins over the per-user folder", QStringLiteral("/tmp/mine"), false, QStringLiteral("/tmp/mine"),
       AppFolderKind::Given},
      {"writable app.ini beside the program: portable", QString(), true, exe, AppFolderKind::Portable},
      {"no writable app.ini there (read-only or absent): per user", QString(), false, user, AppFolderKind::PerUser},
  };
  // The lambda replaces the probe of the disk, so the paths above need not exist. It also records
  // which file was asked about, to check that the decision rests on app.ini beside the executable.
  for (const Case& c : cases) {
    QString probed;
    const AppFolder f = ChooseAppFolder(c.configDir, exe, user, [&](const QString& file) {
      probed = file;
      return c.iniWritable;
    });
    EXPECT_EQ(f.path, c.wantPath) << c.what;
    EXPECT_EQ(f.kind, c.wantKind) << c.what;
    // With a folder given on the command line, the test leaves open whether the probe is called at
    // all.
    if (c.configDir.isEmpty()) {
      EXPECT_EQ(probed, exe + QStringLiteral("/app.ini")) << c.what;
    }
  }
  // A relative --config-dir is taken from the current folder, once.
  EXPECT_EQ(ChooseAppFolder(QStringLiteral("rel"), exe, user).path, QDir::current().absoluteFilePath("rel"));
}

// Takes one path through five states in turn: absent, a folder, a writable file, a read-only file,
// and a writable file in a read-only folder.
TEST(AppFolder, WritableProbeOnRealFiles) {
  QTemporaryDir dir;
  const QString ini = dir.filePath(QStringLiteral("app.ini"));
  EXPECT_FALSE(FileAndFolderWritable(ini)) << "absent";
  QDir().mkpath(ini);
  EXPECT_FALSE(FileAndFolderWritable(ini)) << "a folder of that name";
  // The folder has to go before a file of the same name can be written.
  QDir().rmdir(ini);
  Write(ini, "[Main]\r\n");
  EXPECT_TRUE(FileAndFolderWritable(ini));
  if (::geteuid() != 0) {  // root writes read-only files too
    QFile::setPermissions(ini, QFileDevice::ReadOwner);
    EXPECT_FALSE(FileAndFolderWritable(ini)) << "read-only app.ini";
    // Made writable again so that the folder's permissions are the only reason for the next
    // refusal.
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The execute bit stays on so that app.ini can still be reached; only creating or replacing
    // entries in the folder is barred.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(FileAndFolderWritable(ini)) << "read-only folder: no atomic save possible";
    // Without write permission the temporary folder could not be emptied when the test ends.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
}

TEST(AppFolder, InstalledDataBesideBinOrInTheDataFolders) {
  QTemporaryDir root;
  const QString prefix = root.filePath(QStringLiteral("usr")), other = root.filePath(QStringLiteral("xdg"));
  const QString user = root.filePath(QStringLiteral("home/.local/share"));
  QDir().mkpath(prefix + QStringLiteral("/bin"));
  QDir().mkpath(user + QStringLiteral("/korvato"));
  // Both variables point into the temporary tree, so that a copy installed on the machine running
  // the test cannot be found.
  qputenv("XDG_DATA_HOME", user.toUtf8());
  qputenv("XDG_DATA_DIRS", other.toUtf8());
  const QString perUser = user + QStringLiteral("/korvato");

  // Only the per-user folder exists: nothing to seed from (never from itself).
  EXPECT_EQ(FindInstalledData(prefix + QStringLiteral("/bin"), perUser), QString());
  QDir().mkpath(other + QStringLiteral("/korvato"));
  EXPECT_EQ(FindInstalledData(prefix + QStringLiteral("/bin"), perUser), other + QStringLiteral("/korvato"));
  // The folder under XDG_DATA_DIRS still exists, so this step shows that share/korvato next to bin
  // takes precedence over it.
  QDir().mkpath(prefix + QStringLiteral("/share/korvato"));
  EXPECT_EQ(FindInstalledData(prefix + QStringLiteral("/bin"), perUser), prefix + QStringLiteral("/share/korvato"));
  // The environment belongs to the whole process. The checks above are EXPECTs, which do not end
  // the test, so a failed one still reaches this cleanup.
  qunsetenv("XDG_DATA_HOME");
  qunsetenv("XDG_DATA_DIRS");
}

// One folder through a package's life: first start, a file changed by the
// user, a newer package, a deleted file.
TEST(AppFolder, SeedingNeverReplacesWhatTheUserChanged) {
  QTemporaryDir shipped, app;
  const auto s = [&](const char* rel) { return shipped.filePath(QString::fromUtf8(rel)); };
  const auto a = [&](const char* rel) { return app.filePath(QString::fromUtf8(rel)); };
  Write(s("device.csv"), "厂家,系列,型号,文件\r\n");
  Write(s("Programmer/Device/ST/STM32F0/STM32F0XX.lua"), "CHIP_TYPE = \"SWD\"\n");
  // The literal is split because a hex escape takes in every hex digit after it: written as one
  // string, the E of ELF would become part of the escape.
  Write(s("Programmer/Algo/flashalgo-07.FLM"),
        "\x7f"
        "ELF v1");
  Write(a("LuaUser1.lua"), "print(1)\n");  // the user's own file, not shipped
  // Present before the first seeding and not yet shipped, so when a package later brings the same
  // name it must be recognised as the user's own.
  Write(a("Programmer/Algo/flashalgo-08.FLM"), "user's image");

  SeedReport r = SeedAppFolder(shipped.path(), app.path());
  // The three are device.csv, the STM32F0 device file and flashalgo-07.FLM. flashalgo-08.FLM is
  // not counted as kept, as the package has no such file yet.
  EXPECT_EQ(r.copied.size(), 3);
  EXPECT_TRUE(r.kept.isEmpty() && r.failed.isEmpty());
  EXPECT_EQ(Read(a("Programmer/Device/ST/STM32F0/STM32F0XX.lua")), "CHIP_TYPE = \"SWD\"\n");

  // The next start changes nothing.
  r = SeedAppFolder(shipped.path(), app.path());
  // A file that already matches the package appears in none of the three lists.
  EXPECT_TRUE(r.copied.isEmpty() && r.kept.isEmpty() && r.failed.isEmpty());

  // The user edits device.csv and deletes a device file; a newer package
  // changes device.csv, the image and the device file, and ships an image
  // the user already has a file of their own for.
  Write(a("device.csv"), "厂家,系列,型号,文件\r\nMine,M1,M1X,m1.lua\r\n");
  // Deleting is not treated like editing: a missing file comes back, and in the newer version.
  QFile::remove(a("Programmer/Device/ST/STM32F0/STM32F0XX.lua"));
  Write(s("device.csv"), "厂家,系列,型号,文件\r\nST,STM32F0,STM32F030,STM32F0XX.lua\r\n");
  Write(s("Programmer/Algo/flashalgo-07.FLM"),
        "\x7f"
        "ELF v2");
  Write(s("Programmer/Device/ST/STM32F0/STM32F0XX.lua"), "CHIP_TYPE = \"SWD\" -- v2\n");
  Write(s("Programmer/Algo/flashalgo-08.FLM"), "shipped image");

  r = SeedAppFolder(shipped.path(), app.path());
  EXPECT_EQ(Read(a("device.csv")), "厂家,系列,型号,文件\r\nMine,M1,M1X,m1.lua\r\n") << "changed by the user";
  EXPECT_EQ(Read(a("Programmer/Algo/flashalgo-08.FLM")), "user's image") << "the user's before the package's";
  EXPECT_EQ(Read(a("Programmer/Algo/flashalgo-07.FLM")),
            "\x7f"
            "ELF v2")
      << "unchanged since seeded: updated";
  EXPECT_EQ(Read(a("Programmer/Device/ST/STM32F0/STM32F0XX.lua")), "CHIP_TYPE = \"SWD\" -- v2\n") << "restored";
  EXPECT_EQ(Read(a("LuaUser1.lua")), "print(1)\n");
  // Sorted so that the check does not depend on the order of the folder walk; the capital P sorts
  // before the small d.
  r.kept.sort();
  EXPECT_EQ(r.kept, (QStringList{QStringLiteral("Programmer/Algo/flashalgo-08.FLM"), QStringLiteral("device.csv")}));
  // One is the updated flashalgo-07.FLM, the other the restored device file.
  EXPECT_EQ(r.copied.size(), 2);

  // The user's edit survives every later start, too.
  r = SeedAppFolder(shipped.path(), app.path());
  EXPECT_EQ(Read(a("device.csv")), "厂家,系列,型号,文件\r\nMine,M1,M1X,m1.lua\r\n");
  EXPECT_TRUE(r.copied.isEmpty());
}

TEST(AppFolder, SeedingReportsWhatItCannotWrite) {
  QTemporaryDir shipped, app;
  Write(shipped.filePath(QStringLiteral("Programmer/Algo/flashalgo-07.FLM")), "image");
  Write(shipped.filePath(QStringLiteral("device.csv")), "header\r\n");
  // A plain file holding the folder's name makes the copy fail for root as well, which removing
  // permissions would not.
  Write(app.filePath(QStringLiteral("Programmer")), "a file where the folder belongs");
  const SeedReport r = SeedAppFolder(shipped.path(), app.path());
  // Fatal, because the next check indexes the first entry.
  ASSERT_EQ(r.failed.size(), 1);
  // Each entry begins with the path relative to the folder, then a colon and the reason; the
  // reason's wording is not fixed here.
  EXPECT_TRUE(r.failed[0].startsWith(QStringLiteral("Programmer/Algo/flashalgo-07.FLM: ")))
      << r.failed[0].toStdString();
  // One file that fails must not stop the others from being seeded.
  EXPECT_EQ(r.copied, QStringList{QStringLiteral("device.csv")});
}

}  // namespace
}  // namespace korvato
