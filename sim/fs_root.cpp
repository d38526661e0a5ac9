/*
 * Maps an instrument path to a host path part by part, refusing what could lead out of the root
 * instead of tidying it up.
 */
#include "fs_root.h"

namespace korvato::sim {

std::optional<std::filesystem::path> FsRoot::Resolve(const std::string& instrumentPath) const {
  std::string p = instrumentPath;
  if (p.find('\0') != std::string::npos) return std::nullopt;
  bool hasDrive = p.size() >= 2 && p[1] == ':';
  if (hasDrive) {
    if (p[0] != '0') return std::nullopt;
    p = p.substr(2);
    if (!p.empty() && p[0] != '/' && p[0] != '\\') return std::nullopt;  // "0:x" is ambiguous
  } else if (!p.empty() && (p[0] == '/' || p[0] == '\\')) {
    return std::nullopt;  // absolute without the drive
  }
  std::filesystem::path out = root_;
  size_t pos = 0;
  // An end position equal to the size gives one last empty part, which is skipped: "0:/a//b/"
  // becomes a/b under the root.
  while (pos <= p.size()) {
    size_t end = p.find_first_of("/\\", pos);
    std::string part = p.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    // Compared as a whole part, so a name such as "a..b" passes.
    if (part == "..") return std::nullopt;
    if (part.find(':') != std::string::npos) return std::nullopt;  // a drive further in
    if (!part.empty() && part != ".") out /= part;
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return out;
}

}  // namespace korvato::sim
