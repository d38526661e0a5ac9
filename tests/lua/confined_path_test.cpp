/*
 * Builds a scratch tree with files and links on both sides of a root directory, then runs a table
 * of requests through ResolveConfined. A request is judged by where it leads once links and .. are
 * followed, and must end at a regular file below the root. Each row expects either a canonical
 * path or an error that repeats the request as it was spelled.
 */
#include "lua/confined_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scratch_dir.h"

namespace korvato {
namespace {

namespace fs = std::filesystem;

TEST(ConfinedPath, OnlyRegularFilesOfTheTreeWhateverTheSpelling) {
  test::ScratchDir scratch;
  const fs::path top = scratch.path();
  const fs::path root = top / "Programmer";
  const fs::path series = root / "Device" / "ST" / "F0";
  // A directory with a script's name, to be refused as a file. This call also makes the parents
  // that the streams below need.
  fs::create_directories(series / "folder.lua");
  fs::create_directories(top / "Programmer2");
  for (const fs::path& p : {series / "dev.lua", series / "sib.lua", top / "outside.lua", top / "Programmer2" / "x.lua"})
    std::ofstream(p) << "x = 1\n";
  fs::create_symlink(top / "outside.lua", series / "link_out.lua");
  fs::create_symlink(series / "sib.lua", root / "link_in.lua");
  fs::create_symlink(top, series / "up");

  // Canonical, since the scratch directory may itself lie behind a link.
  const std::string sib = fs::canonical(series / "sib.lua").string();
  const std::string refused = "  不在 Programmer 目录内，拒绝读取";
  const std::string missing = "  文件打开失败";
  const struct {
    std::string requested;
    std::string base;
    std::string path;   // expected file, or empty
    std::string error;  // expected tail of the error
  } cases[] = {
      {"sib.lua", series.string(), sib, ""},
      {"./sib.lua", series.string(), sib, ""},
      {sib, "", sib, ""},
      {"0:/KORVATO/Programmer/Device/ST/F0/sib.lua", "", sib, ""},
      {"Device/ST/F0/../F0/sib.lua", "", sib, ""},
      {"link_in.lua", "", sib, ""},  // a link that stays in the tree
      {"../../../../outside.lua", series.string(), "", refused},
      {"0:/KORVATO/Programmer/../outside.lua", "", "", refused},
      {"../Programmer2/x.lua", "", "", refused},  // a neighbour whose name starts the same
      {"link_out.lua", series.string(), "", refused},
      {"up/outside.lua", series.string(), "", refused},
      {"/etc/passwd", series.string(), "", refused},
      {"/no/such/dir/x.lua", "", "", refused},
      {"none.lua", series.string(), "", missing},
      {"folder.lua", series.string(), "", missing},
      {"", series.string(), "", refused},
  };
  for (const auto& c : cases) {
    const ConfinedPath r = ResolveConfined(root.string(), c.base, c.requested);
    EXPECT_EQ(r.path, c.path) << c.requested;
    EXPECT_EQ(r.error, c.error.empty() ? "" : c.requested + c.error) << c.requested;
  }
  // Without a tree nothing may be read.
  EXPECT_EQ(ResolveConfined("", "", sib).error, sib + refused);
}

}  // namespace
}  // namespace korvato
