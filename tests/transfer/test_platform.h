#pragma once
// Test implementations of the jobs' host interfaces: files in memory or on
// disk, MD5 and code page 936 through Qt, a serial port that counts reopens.
#include <functional>
#include <map>
#include <set>
#include <string>

#include "transfer/platform.h"

namespace korvato::test {

Md5Digest QtMd5(const uint8_t* data, size_t length);

struct GbkCodec : TextCodec {
  std::optional<std::string> ToCp936(const std::string& utf8) override;
};

// Files held in memory; sizes can be faked to stand for files too large to hold.
struct MemoryFiles : FileAccess {
  std::map<std::string, Bytes> files;
  std::map<std::string, uint64_t> fakeSizes;  // FileSize answers these
  std::set<std::string> unreadable;           // FileSize works, ReadFile fails
  std::map<std::string, Bytes> written;
  bool failWrites = false;

  std::optional<uint64_t> FileSize(const std::string& path) override;
  std::optional<Bytes> ReadFile(const std::string& path) override;
  std::string WriteFileAtomic(const std::string& path, const uint8_t* data, size_t length) override;
  Md5Digest Md5(const uint8_t* data, size_t length) override { return QtMd5(data, length); }
};

// Real files: write to a temporary name, then rename over the target.
struct DiskFiles : FileAccess {
  std::optional<uint64_t> FileSize(const std::string& path) override;
  std::optional<Bytes> ReadFile(const std::string& path) override;
  std::string WriteFileAtomic(const std::string& path, const uint8_t* data, size_t length) override;
  Md5Digest Md5(const uint8_t* data, size_t length) override { return QtMd5(data, length); }
};

struct CountingSerial : SerialControl {
  int reopens = 0;
  std::function<void()> onReopen;
  void Reopen() override {
    ++reopens;
    if (onReopen) onReopen();
  }
};

}  // namespace korvato::test
