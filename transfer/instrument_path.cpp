#include "instrument_path.h"

#include <algorithm>

namespace korvato {
namespace {

// On Windows "\" separates folders; elsewhere it is part of a name and the
// instrument would make a folder of it.
#ifdef _WIN32
constexpr bool kBackslashIsSeparator = true;
#else
constexpr bool kBackslashIsSeparator = false;
#endif

std::string Slashes(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

bool ClimbsOut(const std::string& rest) {
  size_t pos = 0;
  while (pos <= rest.size()) {
    size_t end = rest.find('/', pos);
    if (end == std::string::npos) end = rest.size();
    if (rest.compare(pos, end - pos, "..") == 0) return true;
    pos = end + 1;
  }
  return false;
}

}  // namespace

std::string PcPath(const FileEntry& entry) {
  return entry.name.empty() ? entry.folder : entry.folder + "/" + entry.name;
}

std::optional<std::string> InstrumentPath(const std::string& pcPath, const std::string& appDir) {
  const std::string path = Slashes(pcPath);
  std::string dir = Slashes(appDir);
  while (!dir.empty() && dir.back() == '/') dir.pop_back();
  if (path.compare(0, dir.size(), dir) != 0) return std::nullopt;
  const std::string rest = path.substr(dir.size());
  if (!rest.empty() && rest.front() != '/') return std::nullopt;  // "/app2" is not inside "/app"
  if (ClimbsOut(rest)) return std::nullopt;
  // "a//b" and "a/b/" name what "a/b" names: one path for one place, so
  // two entries for it are seen to be the same.
  std::string clean;
  for (char c : rest)
    if (c != '/' || clean.empty() || clean.back() != '/') clean += c;
  if (!clean.empty() && clean.back() == '/') clean.pop_back();
  return kInstrumentRoot + clean;
}

InstrumentNames::Name InstrumentNames::Take(const std::string& pc) {
  Name n;
  const auto refuse = [&n](JobStep step, const std::string& subject) {
    n.refused = step;
    n.subject = subject;
    n.cp936.clear();
    return n;
  };
  const auto path = InstrumentPath(pc, appDir_);
  if (!path) return refuse(JobStep::FileOutsideAppDir, pc);
  n.path = *path;
  if (!kBackslashIsSeparator && pc.find('\\', std::min(pc.size(), appDir_.size())) != std::string::npos)
    return refuse(JobStep::FileNameBackslash, pc);
  const auto cp936 = codec_.ToCp936(n.path);
  if (!cp936) return refuse(JobStep::FileNameUnrepresentable, pc);
  if (cp936->size() > kMaxInstrumentPath) return refuse(JobStep::FilePathTooLong, n.path);
  const auto [at, fresh] = taken_.emplace(*cp936, pc);
  if (!fresh && at->second != pc) return refuse(JobStep::FileNameTaken, pc);
  n.cp936 = *cp936;
  return n;
}

}  // namespace korvato
