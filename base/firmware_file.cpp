#include "base/firmware_file.h"

#include <QUtf8StringView>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace korvato {
namespace {

// Bytes no text holds but a program image almost always does (its vector
// table alone has zero bytes).
bool IsControlByte(unsigned char c) {
  if (c >= 0x20) return c == 0x7F;
  return c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c != 0x1A;  // 0x1A: a DOS end of file
}

// Code page 936: ASCII, or a lead byte 0x81-0xFE and a trail 0x40-0xFE
// (not 0x7F).
bool IsCp936(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (c == 0x80 || c == 0xFF || i + 1 == s.size()) return false;
    const auto t = static_cast<unsigned char>(s[i + 1]);
    if (t < 0x40 || t == 0x7F || t == 0xFF) return false;
    i += 2;
  }
  return true;
}

// A text in the encodings people write them in (UTF-8, code page 936),
// without control characters.
bool IsText(const std::string& bytes) {
  if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return IsControlByte(static_cast<unsigned char>(c)); }))
    return false;
  return QUtf8StringView(bytes).isValidUtf8() || IsCp936(bytes);
}

std::optional<LoadFileFormat> FormatOfText(const std::string& text) {
  size_t at = 0;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) at = 3;  // a UTF-8 mark some editors write
  at = text.find_first_not_of(" \t\r\n", at);
  if (at == std::string::npos) return std::nullopt;
  if (text[at] == ':') return LoadFileFormat::IntelHex;
  if (text[at] == 'S' && at + 1 < text.size() && text[at + 1] >= '0' && text[at + 1] <= '9')
    return LoadFileFormat::SRecord;
  return std::nullopt;
}

}  // namespace

FirmwareFile LoadFirmwareFile(const std::string& path, std::size_t limit) {
  FirmwareFile file;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return file;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return file;
  // A text describes its image in about three times its bytes.
  if (size > 4 * limit) {
    file.status = FirmwareFile::Status::TooLarge;
    return file;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return file;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return file;
  if (bytes.empty()) {
    file.status = FirmwareFile::Status::Empty;
    return file;
  }
  if (!IsText(bytes)) {
    file.status = bytes.size() > limit ? FirmwareFile::Status::TooLarge : FirmwareFile::Status::Ok;
    if (file.status == FirmwareFile::Status::Ok) file.bytes = std::move(bytes);
    return file;
  }
  file.format = FormatOfText(bytes);
  if (!file.format) {
    file.status = FirmwareFile::Status::NotAnImage;
    return file;
  }
  MemoryImage image = ReadMemoryImage(path, *file.format, limit);
  switch (image.status) {
    case MemoryImage::Status::Ok:
      file.status = FirmwareFile::Status::Ok;
      file.bytes = std::move(image.bytes);
      file.baseAddress = image.baseAddress;
      break;
    case MemoryImage::Status::ReadFailed:
      file.status = FirmwareFile::Status::ReadFailed;
      break;
    case MemoryImage::Status::TooLarge:
      file.status = FirmwareFile::Status::TooLarge;
      break;
    case MemoryImage::Status::NoData:
      file.status = FirmwareFile::Status::Broken;
      file.error = "no data records";
      break;
    case MemoryImage::Status::Broken:
      file.status = FirmwareFile::Status::Broken;
      file.error = image.error;
      break;
  }
  return file;
}

}  // namespace korvato
