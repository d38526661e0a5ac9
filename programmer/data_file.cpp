/*
 * Chooses a loader by the file's extension, in any letter case, and hands it a DataImage that
 * starts out as ReadFailed. The loader passes the record through and changes its status only on a
 * known outcome, so each plain early return already reports a failed read. An unsupported
 * extension gets its own status without the file being opened.
 */
#include "programmer/data_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "base/memory_image.h"

namespace korvato {
namespace {

namespace fs = std::filesystem;

std::string LowerExtension(const fs::path& p) {
  std::string ext = p.extension().string();
  // std::tolower needs a value in the range of unsigned char; a plain char of a non-ASCII name may
  // be negative.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext;
}

DataImage LoadBin(const std::string& path, DataImage image) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return image;
  const auto size = fs::file_size(path, ec);
  if (ec) return image;
  // A file of exactly kDataFileLimit bytes is still taken.
  if (size > kDataFileLimit) {
    image.status = DataFileStatus::TooLarge;
    return image;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return image;
  image.bytes.resize(std::size_t(size));
  in.read(image.bytes.data(), std::streamsize(size));
  // After a short read `bytes` keeps its full size, so callers must go by the status.
  if (std::size_t(in.gcount()) != size) return image;
  image.status = DataFileStatus::Ok;
  return image;
}

DataImage LoadHex(const std::string& path, DataImage image) {
  MemoryImage hex = ReadMemoryImage(path, LoadFileFormat::IntelHex, kDataFileLimit);
  switch (hex.status) {
    case MemoryImage::Status::Ok:
      image.bytes = std::move(hex.bytes);
      image.baseAddress = hex.baseAddress;
      image.status = DataFileStatus::Ok;
      break;
    case MemoryImage::Status::TooLarge:
      image.status = DataFileStatus::TooLarge;
      break;
    default:  // unreadable, broken or without data
      break;
  }
  return image;
}

}  // namespace

DataImage LoadDataFile(const std::string& path) {
  const fs::path p(path);
  const std::string ext = LowerExtension(p);
  DataImage image;
  if (path.empty()) return image;  // a row enabled without a file
  if (ext == ".bin") {
    image.outputName = p.filename().string();
    return LoadBin(path, std::move(image));
  }
  if (ext == ".hex") {
    image.fromHex = true;
    // "app.v2.hex" gives "app.v2.bin": only the last extension is replaced.
    image.outputName = p.stem().string() + ".bin";
    return LoadHex(path, std::move(image));
  }
  image.status = DataFileStatus::UnknownFormat;
  return image;
}

}  // namespace korvato
