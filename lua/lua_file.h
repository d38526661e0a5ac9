#pragma once
// Reading a Lua file whole, with the size limit of the action that reads it.
#include <cstddef>
#include <string>

namespace korvato {

inline constexpr std::size_t kLuaOpenLimit = 32768;       // "打开文件"
inline constexpr std::size_t kLuaDownloadLimit = 65536;   // "下载Lua程序", the transfer image
inline constexpr std::size_t kDeviceFileLimit = 2097152;  // device description files

enum class LuaFileStatus { Ok, OpenFailed, TooLarge };

struct LuaFile {
  LuaFileStatus status = LuaFileStatus::OpenFailed;
  std::string bytes;  // the file as it is (code page 936), when Ok
};

// A file of more than `limit` bytes is TooLarge and not read.
LuaFile ReadLuaFile(const std::string& path, std::size_t limit);

}  // namespace korvato
