#pragma once
// What the jobs need of the host: files, the serial port, code-page
// conversion. comm/ implements these with Qt; the tests with plain fakes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "link/bytes.h"

namespace korvato {

using Md5Digest = std::array<uint8_t, 16>;

class FileAccess {
 public:
  virtual ~FileAccess() = default;
  // Size of a file in bytes; nothing when it does not exist or cannot be read.
  virtual std::optional<uint64_t> FileSize(const std::string& path) = 0;
  // The whole content; nothing when the file cannot be opened or read.
  virtual std::optional<Bytes> ReadFile(const std::string& path) = 0;
  // Creates or replaces the file so that a crash leaves the old or the new
  // content, never a part. Empty when the file holds the data; else why it
  // could not be written (the old file is then as it was).
  virtual std::string WriteFileAtomic(const std::string& path, const uint8_t* data, size_t length) = 0;
  virtual Md5Digest Md5(const uint8_t* data, size_t length) = 0;
};

class SerialControl {
 public:
  virtual ~SerialControl() = default;
  // Closes the serial port and opens it again, on the link thread; failures
  // are ignored (the next probe simply goes unanswered).
  virtual void Reopen() = 0;
};

class TextCodec {
 public:
  virtual ~TextCodec() = default;
  // UTF-8 text as the instrument's code page 936 bytes; nothing when a
  // character has no code there.
  virtual std::optional<std::string> ToCp936(const std::string& utf8) = 0;
};

}  // namespace korvato
