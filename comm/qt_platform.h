#pragma once
// The transfer jobs' view of the host, with Qt: files (written through
// the atomic writer of base/), MD5, code page 936, and the serial reopen of
// the link thread.
#include <functional>

#include "transfer/platform.h"

namespace korvato {

class QtFileAccess : public FileAccess {
 public:
  std::optional<uint64_t> FileSize(const std::string& path) override;
  std::optional<Bytes> ReadFile(const std::string& path) override;
  std::string WriteFileAtomic(const std::string& path, const uint8_t* data, size_t length) override;
  Md5Digest Md5(const uint8_t* data, size_t length) override;
};

class Cp936Codec : public TextCodec {
 public:
  std::optional<std::string> ToCp936(const std::string& utf8) override;
};

class CallbackSerialControl : public SerialControl {
 public:
  explicit CallbackSerialControl(std::function<void()> reopen) : reopen_(std::move(reopen)) {}
  void Reopen() override { reopen_(); }

 private:
  std::function<void()> reopen_;
};

}  // namespace korvato
