// "传送到KORVATO": the list made from the output folder.
#include "programmer/transfer_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scratch_dir.h"

namespace korvato {
namespace {

namespace fs = std::filesystem;

// Flattens each entry to one string so that a failed comparison prints readably. A folder has no
// name and shows as its path alone; a file adds a bar and its name.
std::vector<std::string> Lines(const TransferList& list) {
  std::vector<std::string> out;
  for (const FileEntry& e : list.entries)
    out.push_back(e.type + " " + (e.name.empty() ? e.folder : e.folder + "|" + e.name));
  return out;
}

TEST(TransferList, FoldersFromTheAppFolderDownThenFilesFolderByFolder) {
  const test::ScratchDir scratch;
  const std::string app = scratch.path().string();
  for (const char* dir : {"Programmer/User/b", "Programmer/User/a/deep", "Programmer/User/.hidden", "Other"})
    fs::create_directories(scratch.path() / dir);
  for (const char* file : {"Programmer/User/job.lua", "Programmer/User/job.txt", "Programmer/User/a/fw.bin",
                           "Programmer/User/a/deep/x.bin", "Programmer/User/b/y.bin", "Programmer/User/.secret",
                           "Programmer/User/.hidden/z.bin", "Other/not.bin"})
    std::ofstream(scratch.path() / file) << "x";
  // Neither link appears in the expected list, nor do the names beginning with a dot: links are
  // not followed and their targets are not sent.
  fs::create_symlink(scratch.path() / "Other", scratch.path() / "Programmer/User/link");
  fs::create_symlink(scratch.path() / "Other/not.bin", scratch.path() / "Programmer/User/link.bin");

  const std::string u = app + "/Programmer/User";
  // Each folder stands before the ones inside it, so a receiver can create them in this order, and
  // all folders precede the first file.
  const std::vector<std::string> expected = {
      "Dir " + app + "/Programmer",
      "Dir " + u,
      "Dir " + u + "/a",
      "Dir " + u + "/a/deep",
      "Dir " + u + "/b",
      "File " + u + "|job.lua",
      "File " + u + "|job.txt",
      "File " + u + "/a|fw.bin",
      "File " + u + "/a/deep|x.bin",
      "File " + u + "/b|y.bin",
  };
  // A relative path, a full one, and one with a dot and a trailing slash must all come down to the
  // same folder and the same entries.
  for (const std::string& folder : {std::string("Programmer/User"), u, std::string("Programmer/./User/")}) {
    const TransferList list = BuildTransferList(app, folder);
    EXPECT_EQ(list.error, TransferListError::None) << folder;
    EXPECT_EQ(list.folder, u);
    EXPECT_EQ(Lines(list), expected) << folder;
  }
  // The application folder itself: every folder below it, no entry for it.
  const TransferList whole = BuildTransferList(app, ".");
  ASSERT_FALSE(whole.entries.empty());
  // Other sorts before Programmer. Had the application folder been given an entry, that would
  // stand first instead.
  EXPECT_EQ(whole.entries.front().folder, app + "/Other");
}

TEST(TransferList, RefusesFoldersOutsideTheAppFolderAndMissingOnes) {
  const test::ScratchDir scratch;
  const std::string app = (scratch.path() / "app").string();
  fs::create_directories(scratch.path() / "app");
  // The name begins with "app", so comparing the paths as plain text would wrongly take this
  // sibling for a folder inside.
  fs::create_directories(scratch.path() / "app2");
  fs::create_symlink(scratch.path() / "app2", scratch.path() / "app/linked");
  // The link lies inside the application folder by name but leads out of it. It is treated as not
  // there, hence Missing and not OutsideAppDir.
  const struct {
    std::string folder;
    TransferListError error;
  } cases[] = {
      {"../app2", TransferListError::OutsideAppDir},
      {(scratch.path() / "app2").string(), TransferListError::OutsideAppDir},
      {"/", TransferListError::OutsideAppDir},
      {"missing", TransferListError::Missing},
      {"linked", TransferListError::Missing},
  };
  for (const auto& c : cases) {
    const TransferList list = BuildTransferList(app, c.folder);
    EXPECT_EQ(list.error, c.error) << c.folder;
    EXPECT_TRUE(list.entries.empty()) << c.folder;
  }
}

}  // namespace
}  // namespace korvato
