/*
 * Opens the path without blocking, checks through the open descriptor that it is a regular file
 * within the limit, then reads it whole. Because fstat looks at the descriptor and not the path,
 * the file that was checked is the file that is read. Bytes are handed over only with status Ok.
 */
#include "base/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace korvato {

BoundedFile ReadBoundedFile(const std::string& path, std::size_t limit) {
  BoundedFile file;
  // Non-blocking: opening a FIFO would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // ENOTDIR means a parent in the path is a file, so nothing can exist below it.
    file.status = errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::Failed;
    return file;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return file;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    file.status = FileRead::NotRegular;
    return file;
  }
  if (st.st_size < 0 || std::size_t(st.st_size) > limit) {
    ::close(fd);
    file.status = FileRead::TooLarge;
    return file;
  }
  // One byte more than the limit tells a file that grew since fstat.
  std::string bytes(std::size_t(st.st_size) + 1, '\0');
  std::size_t got = 0;
  // With a limit of 10 and a 10-byte file the buffer holds 11; an eleventh byte gives TooLarge.
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return file;
    }
    if (n == 0) break;
    got += std::size_t(n);
    if (got > limit) {
      ::close(fd);
      file.status = FileRead::TooLarge;
      return file;
    }
  }
  ::close(fd);
  // Drops the spare byte, and more when the file shrank.
  bytes.resize(got);
  file.status = FileRead::Ok;
  file.bytes = std::move(bytes);
  return file;
}

}  // namespace korvato
