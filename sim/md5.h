#pragma once
// MD5 digests, for judging whether a file sent is the one already held.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace korvato::sim {

using Md5Digest = std::array<uint8_t, 16>;

Md5Digest Md5(const uint8_t* data, size_t length);
// Digest and size of a file's content; nothing when it cannot be read.
std::optional<std::pair<Md5Digest, uint64_t>> Md5OfFile(const std::filesystem::path& path);

}  // namespace korvato::sim
