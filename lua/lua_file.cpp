#include "lua/lua_file.h"

#include <filesystem>
#include <fstream>

namespace korvato {

LuaFile readLuaFile(const std::string& path, std::size_t limit) {
  LuaFile file;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return file;
  std::ifstream in(path, std::ios::binary);
  if (!in) return file;
  // Read at most one byte past the limit: enough to tell, without reading a
  // huge file whole (a FIFO or device reports no useful size).
  std::string bytes(limit + 1, '\0');
  in.read(bytes.data(), std::streamsize(bytes.size()));
  if (in.bad()) return file;
  bytes.resize(std::size_t(in.gcount()));
  if (bytes.size() > limit) {
    file.status = LuaFileStatus::TooLarge;
    return file;
  }
  file.status = LuaFileStatus::Ok;
  file.bytes = std::move(bytes);
  return file;
}

}  // namespace korvato
