/*
 * Puts the jobs' file, hash and text interfaces on top of Qt, in-memory maps or the real disk.
 * Both file classes keep one contract: a size or content that cannot be had is nullopt, and a
 * write answers with a failure text that is empty on success. The in-memory class takes its
 * failures from sets and flags that a test fills beforehand.
 */
#include "test_platform.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "base/atomic_file.h"
#include "base/cp936.h"

namespace korvato::test {

Md5Digest QtMd5(const uint8_t* data, size_t length) {
  const QByteArray d = QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(length)),
                                                QCryptographicHash::Md5);
  Md5Digest out{};
  // Takes out.size() bytes from Qt's 16-byte digest, so Md5Digest must not be larger than that.
  std::copy_n(reinterpret_cast<const uint8_t*>(d.constData()), out.size(), out.begin());
  return out;
}

std::optional<std::string> GbkCodec::ToCp936(const std::string& utf8) { return Utf8ToCp936Exact(utf8); }

std::optional<uint64_t> MemoryFiles::FileSize(const std::string& path) {
  // A faked size wins over the stored content, so FileSize and ReadFile may disagree about one
  // path.
  if (auto f = fakeSizes.find(path); f != fakeSizes.end()) return f->second;
  if (auto f = files.find(path); f != files.end()) return f->second.size();
  return std::nullopt;
}

std::optional<Bytes> MemoryFiles::ReadFile(const std::string& path) {
  if (unreadable.count(path)) return std::nullopt;
  if (auto f = files.find(path); f != files.end()) return f->second;
  return std::nullopt;
}

std::string MemoryFiles::WriteFileAtomic(const std::string& path, const uint8_t* data, size_t length) {
  if (failWrites) return "No space left on device";
  // Goes to `written`, not `files`: a later ReadFile still sees the old content.
  written[path] = Bytes(data, data + length);
  return {};
}

std::optional<uint64_t> DiskFiles::FileSize(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  return size;
}

std::optional<Bytes> DiskFiles::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return b;
}

std::string DiskFiles::WriteFileAtomic(const std::string& path, const uint8_t* data, size_t length) {
  return korvato::WriteFileAtomic(QString::fromStdString(path), QByteArrayView(data, qsizetype(length)))
      .reason.toStdString();
}

}  // namespace korvato::test
