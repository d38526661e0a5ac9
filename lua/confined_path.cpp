/*
 * Turns a requested script path into a canonical file under the root, or into an error line. The
 * request is first mapped to a candidate path, then links and ".." are resolved, and only that
 * resolved form is compared with the root.
 */
#include "lua/confined_path.h"

#include <filesystem>

#include "lua/lua_file.h"
#include "lua/lua_texts.h"

namespace korvato {
namespace {

namespace fs = std::filesystem;

// Compares whole components, so /a/Prog does not hold /a/Programmer/x.lua; the root itself does
// not count as inside.
bool IsInside(const fs::path& root, const fs::path& file) {
  auto r = root.begin();
  auto f = file.begin();
  for (; r != root.end(); ++r, ++f) {
    if (r->empty()) continue;  // a trailing separator of the root
    if (f == file.end() || *r != *f) return false;
  }
  return f != file.end();
}

}  // namespace

ConfinedPath ResolveConfined(const std::string& root, const std::string& baseDir, const std::string& requested) {
  ConfinedPath result;
  const std::string refused = LuaTexts::OutsideProgrammer(requested);
  if (root.empty() || requested.empty()) {
    result.error = refused;
    return result;
  }
  fs::path wanted;
  const std::string instrumentTree = kInstrumentProgrammerTree;
  // With this prefix, "0:/KORVATO/Programmer/x/a.lua" becomes x/a.lua under the root, whatever
  // baseDir is.
  if (requested.compare(0, instrumentTree.size(), instrumentTree) == 0)
    wanted = fs::path(root) / requested.substr(instrumentTree.size());
  else if (fs::path(requested).is_absolute())
    wanted = requested;
  else
    wanted = fs::path(baseDir.empty() ? root : baseDir) / requested;

  std::error_code ec;
  const fs::path canonicalRoot = fs::canonical(root, ec);
  if (ec) {
    result.error = refused;
    return result;
  }
  const fs::path file = fs::canonical(wanted, ec);
  if (ec) {
    // Say "outside" before "missing": a probe must not learn what exists there.
    const fs::path near = fs::weakly_canonical(wanted, ec);
    // weakly_canonical accepts a missing tail, so a path that does not exist can still be placed
    // inside or outside the root.
    result.error = !ec && IsInside(canonicalRoot, near) ? LuaTexts::FileOpenFailed(requested) : refused;
    return result;
  }
  if (!IsInside(canonicalRoot, file)) {
    result.error = refused;
    return result;
  }
  // A folder, FIFO or device would fail or block the read.
  if (!fs::is_regular_file(file, ec)) {
    result.error = LuaTexts::FileOpenFailed(requested);
    return result;
  }
  result.path = file.string();
  return result;
}

}  // namespace korvato
