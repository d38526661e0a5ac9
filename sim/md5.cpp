/*
 * Computes MD5 digests with nettle, either of a buffer or of a file read in 32 KiB pieces, so a
 * large file is not held in memory whole.
 */
#include "md5.h"

#include <nettle/md5.h>

#include <fstream>
#include <vector>

namespace korvato::sim {

Md5Digest Md5(const uint8_t* data, size_t length) {
  md5_ctx ctx;
  md5_init(&ctx);
  md5_update(&ctx, length, data);
  Md5Digest d;
  md5_digest(&ctx, d.size(), d.data());
  return d;
}

std::optional<std::pair<Md5Digest, uint64_t>> Md5OfFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  md5_ctx ctx;
  md5_init(&ctx);
  std::vector<char> buf(32768);
  uint64_t size = 0;
  while (in) {
    in.read(buf.data(), std::streamsize(buf.size()));
    // The last, short read sets the fail state yet still delivers bytes: 40000 bytes arrive as
    // 32768 and 7232.
    std::streamsize got = in.gcount();
    if (got <= 0) break;
    md5_update(&ctx, size_t(got), reinterpret_cast<const uint8_t*>(buf.data()));
    size += uint64_t(got);
  }
  if (in.bad()) return std::nullopt;
  Md5Digest d;
  md5_digest(&ctx, d.size(), d.data());
  return std::make_pair(d, size);
}

}  // namespace korvato::sim
