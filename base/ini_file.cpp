/*
 * Keeps an ini file in memory as UTF-8 and converts it at the edges. Load reads the bounded bytes
 * and LoadBytes decodes and parses them; Bytes encodes the records again and Save writes that
 * atomically. The setters change memory only, so nothing reaches the disk before Save.
 */
#include "base/ini_file.h"

#include <QFile>

#include "base/atomic_file.h"
#include "base/cp936.h"
#include "base/numbers.h"

namespace korvato {

// Must precede any parsing: LoadBytes hands over UTF-8 and Bytes expects it back.
IniFile::IniFile() { ini_.SetUnicode(true); }

bool IniFile::Load(const QString& path, FileRead* why) {
  // Cleared before reading, so a failed load leaves no values of an earlier file.
  ini_.Reset();
  const BoundedFile file = ReadBoundedFile(QFile::encodeName(path).toStdString(), kIniFileLimit);
  if (why) *why = file.status;
  if (file.status != FileRead::Ok) return false;
  LoadBytes(QByteArrayView(file.bytes.data(), qsizetype(file.bytes.size())));
  return true;
}

void IniFile::LoadBytes(QByteArrayView bytes) {
  // LoadData merges into what is already there, so a direct caller needs this reset too.
  ini_.Reset();
  const QByteArray utf8 = FromUtf8OrCp936(bytes).toUtf8();
  ini_.LoadData(utf8.constData(), size_t(utf8.size()));
}

QByteArray IniFile::Bytes(Encoding encoding) const {
  std::string out;
  ini_.Save(out);
  const QString text = QString::fromUtf8(out.data(), qsizetype(out.size()));
  if (encoding == Encoding::kCp936) {
    // Kept only when the file reads back as the same text: a character the
    // code page lacks would turn into '?', and a short text whose bytes
    // happen to be valid UTF-8 would be read as UTF-8.
    QByteArray cp936 = ToCp936(text);
    if (FromUtf8OrCp936(cp936) == text) return cp936;
  }
  return text.toUtf8();
}

WriteResult IniFile::Save(const QString& path, Encoding encoding) const {
  return WriteFileAtomic(path, Bytes(encoding));
}

std::optional<std::string> IniFile::Value(const std::string& section, const std::string& key) const {
  // The null default tells a missing key from one with an empty value.
  const char* v = ini_.GetValue(section.c_str(), key.c_str(), nullptr);
  if (!v) return std::nullopt;
  return std::string(v);
}

std::string IniFile::Text(const std::string& section, const std::string& key, const std::string& fallback) const {
  return Value(section, key).value_or(fallback);
}

std::optional<int64_t> IniFile::Integer(const std::string& section, const std::string& key) const {
  const auto text = Value(section, key);
  if (!text) return std::nullopt;
  std::string_view s = Trimmed(*text);
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) s.remove_prefix(1);
  const auto magnitude = ParseUnsigned(s);
  // Bounding the magnitude keeps the negation from overflowing: "-5" gives 5, then -5, while
  // INT64_MIN, one past the bound, is refused.
  if (!magnitude || *magnitude > uint64_t(INT64_MAX)) return std::nullopt;
  return negative ? -int64_t(*magnitude) : int64_t(*magnitude);
}

void IniFile::SetText(const std::string& section, const std::string& key, const std::string& value) {
  ini_.SetValue(section.c_str(), key.c_str(), value.c_str());
}

void IniFile::SetInteger(const std::string& section, const std::string& key, int64_t value) {
  SetText(section, key, std::to_string(value));
}

std::vector<std::string> IniFile::Keys(const std::string& section) const {
  CSimpleIniA::TNamesDepend keys;
  ini_.GetAllKeys(section.c_str(), keys);
  // The names come back sorted by name; this restores the order they had in the file.
  keys.sort(CSimpleIniA::Entry::LoadOrder());
  std::vector<std::string> out;
  // Copied, since pItem points into storage ini_ owns.
  for (const auto& k : keys) out.emplace_back(k.pItem);
  return out;
}

}  // namespace korvato
