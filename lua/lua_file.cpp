#include "lua/lua_file.h"

#include "base/bounded_file.h"

namespace korvato {

LuaFile ReadLuaFile(const std::string& path, std::size_t limit) {
  LuaFile file;
  // A folder, FIFO or device is no Lua file: it cannot be opened as one.
  BoundedFile read = ReadBoundedFile(path, limit);
  if (read.status == FileRead::TooLarge) file.status = LuaFileStatus::TooLarge;
  if (read.status != FileRead::Ok) return file;
  file.status = LuaFileStatus::Ok;
  file.bytes = std::move(read.bytes);
  return file;
}

}  // namespace korvato
