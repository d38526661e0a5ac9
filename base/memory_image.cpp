#include "base/memory_image.h"

#include <srecord/input/file/intel.h>
#include <srecord/memory.h>
#include <srecord/quit.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

// Debian's libsrecord-dev builds the Motorola reader into the library but
// leaves out its header; this is the one member used, as the library
// declares it.
namespace srecord {
class input_file_motorola : public input_file {
 public:
  static pointer create(const std::string& file_name);
};
}  // namespace srecord

namespace korvato {
namespace {

// srecord reports a fault through a quit object, whose default ends the
// process: this one keeps the message and throws instead, and keeps the
// library's warnings off the terminal.
class QuitByThrowing : public srecord::quit {
 public:
  struct Stopped {};
  void message_v(const char* fmt, va_list ap) override {
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    last_ = text;
  }
  void exit(int) override { throw Stopped{}; }
  const std::string& Last() const { return last_; }

 private:
  std::string last_;
};

srecord::input::pointer OpenReader(const std::string& path, LoadFileFormat format) {
  switch (format) {
    case LoadFileFormat::IntelHex:
      return srecord::input_file_intel::create(path);
    case LoadFileFormat::SRecord:
      return srecord::input_file_motorola::create(path);
  }
  return {};
}

}  // namespace

const char* FormatName(LoadFileFormat format) {
  return format == LoadFileFormat::IntelHex ? "Intel HEX" : "S-record";
}

MemoryImage ReadMemoryImage(const std::string& path, LoadFileFormat format, std::size_t limit) {
  MemoryImage image;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec) || !std::ifstream(path)) return image;
  QuitByThrowing quitter;
  try {
    srecord::memory memory;
    srecord::input::pointer input = OpenReader(path, format);
    input->set_quit(quitter);
    // The same byte twice is harmless; two different values for one address
    // mean the file is broken.
    memory.reader(input, srecord::defcon_ignore, srecord::defcon_fatal_error);
    if (memory.empty()) {
      image.status = MemoryImage::Status::NoData;
      return image;
    }
    const unsigned long lower = memory.get_lower_bound();
    const unsigned long upper = memory.get_upper_bound();
    if (upper - lower > limit) {
      image.status = MemoryImage::Status::TooLarge;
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
    image.status = MemoryImage::Status::Ok;
  } catch (const QuitByThrowing::Stopped&) {
    image = MemoryImage{MemoryImage::Status::Broken, {}, 0, quitter.Last()};
  } catch (const std::exception& e) {
    image = MemoryImage{MemoryImage::Status::Broken, {}, 0, e.what()};
  }
  return image;
}

}  // namespace korvato
