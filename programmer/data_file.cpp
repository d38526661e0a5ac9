#include "programmer/data_file.h"

#include <srecord/input/file/intel.h>
#include <srecord/memory.h>
#include <srecord/quit/exception.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace korvato {
namespace {

namespace fs = std::filesystem;

std::string lowerExtension(const fs::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext;
}

DataImage loadBin(const std::string& path, DataImage image) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return image;
  const auto size = fs::file_size(path, ec);
  if (ec) return image;
  if (size > kDataFileLimit) {
    image.status = DataFileStatus::TooLarge;
    return image;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return image;
  image.bytes.resize(std::size_t(size));
  in.read(image.bytes.data(), std::streamsize(size));
  if (std::size_t(in.gcount()) != size) return image;
  image.status = DataFileStatus::Ok;
  return image;
}

DataImage loadHex(const std::string& path, DataImage image) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec) || !std::ifstream(path)) return image;
  // srecord reports faults through a quit object; the default one ends the
  // process, this one throws.
  srecord::quit_exception quitter;
  try {
    srecord::memory memory;
    srecord::input::pointer input = srecord::input_file_intel::create(path);
    input->set_quit(quitter);
    // The same byte twice is harmless; two different values for one address
    // mean the file is broken.
    memory.reader(input, srecord::defcon_ignore, srecord::defcon_fatal_error);
    if (memory.empty()) return image;  // no data at all
    const unsigned long lower = memory.get_lower_bound();
    const unsigned long upper = memory.get_upper_bound();
    // Checked before anything is allocated: a sparse file can span 4 GB.
    if (upper - lower > kDataFileLimit) {
      image.status = DataFileStatus::TooLarge;
      return image;
    }
    image.bytes.assign(upper - lower, char(0xFF));
    unsigned long address = lower;
    std::vector<unsigned char> chunk(4096);
    for (;;) {
      size_t n = chunk.size();
      if (!memory.find_next_data(address, chunk.data(), n)) break;
      std::copy_n(chunk.data(), n, image.bytes.begin() + std::ptrdiff_t(address - lower));
      address += n;
    }
    image.baseAddress = uint32_t(lower);
    image.status = DataFileStatus::Ok;
  } catch (const srecord::quit_exception::vomit&) {
    image.bytes.clear();
  } catch (const std::exception&) {
    image.bytes.clear();
  }
  return image;
}

}  // namespace

DataImage loadDataFile(const std::string& path) {
  const fs::path p(path);
  const std::string ext = lowerExtension(p);
  DataImage image;
  if (path.empty()) return image;  // a row enabled without a file
  if (ext == ".bin") {
    image.outputName = p.filename().string();
    return loadBin(path, std::move(image));
  }
  if (ext == ".hex") {
    image.fromHex = true;
    image.outputName = p.stem().string() + ".bin";
    return loadHex(path, std::move(image));
  }
  image.status = DataFileStatus::UnknownFormat;
  return image;
}

}  // namespace korvato
