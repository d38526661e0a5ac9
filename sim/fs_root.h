#pragma once
// The folder that stands for the instrument's drive "0:/". Instrument paths
// are confined to it: "..", absolute paths and other drives are refused.
#include <filesystem>
#include <optional>
#include <string>

namespace korvato::sim {

class FsRoot {
 public:
  explicit FsRoot(std::filesystem::path root) : root_(std::move(root)) {}
  // The host path for an instrument path ("0:/KORVATO/x.lua", "KORVATO/x"),
  // or nothing when the path would leave the root. "0:/" itself maps to the root.
  std::optional<std::filesystem::path> Resolve(const std::string& instrumentPath) const;
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

}  // namespace korvato::sim
