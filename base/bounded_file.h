#pragma once
// Reading a file the application did not write itself (app.ini, the Lua
// editor files, device.csv, device files): regular files only, refused
// before reading when past their size limit, and opened so that no FIFO or
// device can block the thread that reads.
#include <cstddef>
#include <string>

namespace korvato {

enum class FileRead {
  Ok,
  Missing,     // no such file
  NotRegular,  // a FIFO, device, socket or folder
  TooLarge,    // past the limit; nothing read
  Failed,      // could not be opened or read
};

struct BoundedFile {
  FileRead status = FileRead::Failed;
  std::string bytes;  // when Ok
};

// `path` in the file system's encoding (UTF-8 here).
BoundedFile ReadBoundedFile(const std::string& path, std::size_t limit);

}  // namespace korvato
