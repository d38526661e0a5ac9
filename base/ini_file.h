#pragma once
// Ini files as the Windows version and this one write them (app.ini, job
// files): SimpleIni keeps the order of sections and keys, comments and raw
// values (nothing is quoted or escaped), and sections this program does not
// know survive a save. In memory every text is UTF-8.
#include <SimpleIni.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

#include "base/atomic_file.h"
#include "base/bounded_file.h"

namespace korvato {

// An ini file larger than this is not read.
inline constexpr std::size_t kIniFileLimit = 4u << 20;

class IniFile {
 public:
  enum class Encoding {
    kUtf8,
    // Code page 936, as the Windows version reads its files, wherever that
    // keeps every text; a file holding a text it cannot keep is UTF-8.
    kCp936,
  };

  IniFile();

  // The file as UTF-8 when it is valid UTF-8, else as code page 936. False
  // when it cannot be read (a missing file too, one that is no regular file
  // or is past kIniFileLimit): the document is then empty, and `why`, when
  // given, says which.
  bool Load(const QString& path, FileRead* why = nullptr);
  void LoadBytes(QByteArrayView bytes);

  QByteArray Bytes(Encoding encoding) const;
  // Replaces the file whole; the result says why it could not.
  [[nodiscard]] WriteResult Save(const QString& path, Encoding encoding) const;

  std::optional<std::string> Value(const std::string& section, const std::string& key) const;
  std::string Text(const std::string& section, const std::string& key, const std::string& fallback = {}) const;
  // Decimal or 0x hexadecimal, optionally negative; nothing when the key is
  // missing or holds something else.
  std::optional<int64_t> Integer(const std::string& section, const std::string& key) const;

  // The keys of a section, in file order.
  std::vector<std::string> Keys(const std::string& section) const;

  void SetText(const std::string& section, const std::string& key, const std::string& value);
  void SetInteger(const std::string& section, const std::string& key, int64_t value);

 private:
  CSimpleIniA ini_;
};

}  // namespace korvato
