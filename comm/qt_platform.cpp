/*
 * Carries out the transfer jobs' file, hash and text interfaces with Qt, reading their std::string
 * paths as UTF-8. A failure comes back as a missing value or, from writing, as a reason text.
 */
#include "qt_platform.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include "base/atomic_file.h"
#include "base/cp936.h"

namespace korvato {
namespace {
QString Path(const std::string& p) { return QString::fromStdString(p); }
}  // namespace

std::optional<uint64_t> QtFileAccess::FileSize(const std::string& path) {
  const QFileInfo info(Path(path));
  // A directory exists but has no size here. An empty file gives 0, which differs from no value.
  if (!info.exists() || !info.isFile() || !info.isReadable()) return std::nullopt;
  return uint64_t(info.size());
}

std::optional<Bytes> QtFileAccess::ReadFile(const std::string& path) {
  QFile f(Path(path));
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray all = f.readAll();
  // readAll returns whatever it got before a failure, so without this check a file cut short would
  // pass as whole.
  if (f.error() != QFile::NoError) return std::nullopt;
  return Bytes(all.begin(), all.end());
}

std::string QtFileAccess::WriteFileAtomic(const std::string& path, const uint8_t* data, size_t length) {
  return korvato::WriteFileAtomic(Path(path), QByteArrayView(data, qsizetype(length))).reason.toStdString();
}

Md5Digest QtFileAccess::Md5(const uint8_t* data, size_t length) {
  const QByteArray d = QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(length)),
                                                QCryptographicHash::Md5);
  Md5Digest out{};
  std::copy_n(reinterpret_cast<const uint8_t*>(d.constData()), out.size(), out.begin());
  return out;
}

std::optional<std::string> Cp936Codec::ToCp936(const std::string& utf8) { return Utf8ToCp936Exact(utf8); }

}  // namespace korvato
