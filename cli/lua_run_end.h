#pragma once
// The end of a Lua run, told by the instrument itself: the code is run
// inside a guard that prints its error, if any, and then one marker line
// with the outcome. Chunks run on the instrument one after another, so the
// marker comes after every print of the run.
#include <optional>
#include <string>

namespace korvato::cli {

struct RunEnd {
  bool error = false;
};

class RunEndMarker {
 public:
  // `nonce` keeps a marker of an earlier run, or a print that looks like
  // one, from ending this run.
  explicit RunEndMarker(std::string nonce);

  // Lua source (code page 936 bytes) that runs `code` as the chunk
  // `chunkName` and prints the marker; nothing when it would not fit in
  // `limit` bytes.
  std::optional<std::string> Wrap(const std::string& code, const std::string& chunkName, size_t limit) const;
  // The end, when `line` is this run's marker.
  std::optional<RunEnd> Match(const std::string& line) const;

 private:
  std::string marker_;
};

// A fresh nonce for a run.
std::string RunNonce();

}  // namespace korvato::cli
