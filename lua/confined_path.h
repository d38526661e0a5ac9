#pragma once
// Where `dofile` and `loadfile` of the desktop state may read: regular files
// under one folder (the application folder's Programmer/ tree), judged after
// every ".." and link has been resolved, so no spelling of a path leaves it.
#include <string>

namespace korvato {

// The instrument's own name of the same tree; device files written for the
// instrument include their siblings this way.
inline constexpr char kInstrumentProgrammerTree[] = "0:/KORVATO/Programmer/";

struct ConfinedPath {
  std::string path;   // the file, canonical (UTF-8), when it may be read
  std::string error;  // a line for the output box otherwise (UTF-8)
};

// `requested` (UTF-8) is absolute, an instrument path under
// kInstrumentProgrammerTree, or relative to `baseDir`. An empty `root` lets
// nothing be read.
ConfinedPath ResolveConfined(const std::string& root, const std::string& baseDir, const std::string& requested);

}  // namespace korvato
