#pragma once
// The application folder: where app.ini, the Lua editor files, device.csv,
// the Programmer tree, read-back files and job output live, and which the
// instrument's 0:/KORVATO stands for. The rule:
//   1. --config-dir when given;
//   2. else the executable's folder when it holds an app.ini the user can
//      write (the portable layout);
//   3. else the per-user folder, seeded from the installed share/korvato.
#include <QString>
#include <QStringList>
#include <functional>

namespace korvato {

enum class AppFolderKind { Given, Portable, PerUser };

struct AppFolder {
  QString path;
  AppFolderKind kind = AppFolderKind::PerUser;
};

// Whether this user may write the file and create files beside it (atomic
// saves write a temporary file next to the target).
using WritableProbe = std::function<bool(const QString& file)>;
bool FileAndFolderWritable(const QString& file);

AppFolder ChooseAppFolder(const QString& configDir, const QString& executableDir, const QString& perUserDir,
                          const WritableProbe& writable = FileAndFolderWritable);

// $XDG_DATA_HOME/korvato, usually ~/.local/share/korvato.
QString PerUserAppFolder();

// The installed files to seed from: <prefix>/share/korvato beside the
// executable's bin/, else the first korvato folder of the system data
// folders other than `exclude`. Empty when there is none (a build tree).
QString FindInstalledData(const QString& executableDir, const QString& exclude);

// What seeding did, relative paths each.
struct SeedReport {
  QStringList copied;  // new, or replaced by a newer installed version
  QStringList kept;    // changed by the user: left as it is
  QStringList failed;  // with the reason
};

// Copies the installed files into the application folder: the missing ones,
// and those the user has not changed since they were seeded. A file the user
// changed is never touched. What was seeded is recorded in
// `<appDir>/.seeded` (MD5 and path a line).
SeedReport SeedAppFolder(const QString& installedDir, const QString& appDir);

inline constexpr char kSeedRecord[] = ".seeded";

}  // namespace korvato
