/*
 * Finds the memory an algorithm image programs by walking the ELF section headers and reading one
 * fixed-layout record. The path overload loads the bytes and hands them to the parser, which
 * checks the file header and then tries two section names in turn. Every failure ends in an empty
 * optional, so a caller cannot tell one cause from another.
 */
#include "programmer/flash_record.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

namespace korvato {
namespace {

constexpr std::size_t kImageLimit = 4u << 20;

// Little-endian fields of a byte string; out-of-range reads give nothing.
class Bytes {
 public:
  explicit Bytes(std::string_view b) : b_(b) {}
  // Comparing n with the bytes left avoids the overflow that at + n could have: in 100 bytes, 4
  // bytes at 96 pass and 4 at 97 do not.
  bool Has(uint64_t at, uint64_t n) const { return at <= b_.size() && n <= b_.size() - at; }
  // Makes no range check itself, so Has must pass first. Bytes 34 12 read with width 2 give
  // 0x1234.
  uint32_t U(uint64_t at, int width) const {
    uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | uint8_t(b_[std::size_t(at) + std::size_t(i)]);
    return v;
  }
  std::string_view Text(uint64_t at, uint64_t max) const {
    const std::string_view s = b_.substr(std::size_t(at), std::size_t(max));
    return s.substr(0, s.find('\0'));
  }

 private:
  std::string_view b_;
};

struct Section {
  uint64_t offset = 0, size = 0;
};

// The section of that name, by the section header table and its name table.
std::optional<Section> FindSection(const Bytes& f, std::string_view wanted) {
  if (!f.Has(0, 52)) return std::nullopt;
  const uint64_t table = f.U(32, 4);
  const uint32_t entrySize = f.U(46, 2), count = f.U(48, 2), names = f.U(50, 2);
  // A count of 0 is refused here too, since names >= 0 always holds.
  if (entrySize < 40 || names >= count || !f.Has(table, uint64_t(entrySize) * count)) return std::nullopt;
  const auto header = [&](uint32_t i) {
    const uint64_t at = table + uint64_t(i) * entrySize;
    return std::pair<uint32_t, Section>{f.U(at, 4), Section{f.U(at + 16, 4), f.U(at + 20, 4)}};
  };
  const Section nameTable = header(names).second;
  if (!f.Has(nameTable.offset, nameTable.size)) return std::nullopt;
  // Entry 0 is ELF's reserved null section.
  for (uint32_t i = 1; i < count; ++i) {
    const auto [nameAt, section] = header(i);
    if (nameAt >= nameTable.size || !f.Has(section.offset, section.size)) continue;
    if (f.Text(nameTable.offset + nameAt, nameTable.size - nameAt) == wanted) return section;
  }
  return std::nullopt;
}

}  // namespace

std::optional<FlashRecord> ReadFlashRecord(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // One byte beyond the limit is requested so that an oversized file shows itself: 4194304 bytes
  // pass, 4194305 are refused.
  std::string bytes(kImageLimit + 1, '\0');
  in.read(bytes.data(), std::streamsize(bytes.size()));
  bytes.resize(std::size_t(in.gcount()));
  if (bytes.size() > kImageLimit) return std::nullopt;
  return ParseFlashRecord(bytes);
}

std::optional<FlashRecord> ParseFlashRecord(std::string_view elf) {
  const Bytes f(elf);
  // ELF, 32-bit, little-endian.
  if (!f.Has(0, 52) || std::memcmp(elf.data(), "\x7F" "ELF\x01\x01", 6) != 0) return std::nullopt;

  FlashRecord r;
  // 140 is the end of the last field read, 136 + 4. A shorter section falls through to the DevInfo
  // lookup, whose 112 is 108 + 4.
  if (const auto s = FindSection(f, "DevDscr"); s && s->size >= 140) {
    r.name = f.Text(s->offset + 2, 128);
    r.address = f.U(s->offset + 132, 4);
    r.size = f.U(s->offset + 136, 4);
    return r;
  }
  if (const auto s = FindSection(f, "DevInfo"); s && s->size >= 112) {
    r.name = f.Text(s->offset, 100);
    r.address = f.U(s->offset + 104, 4);
    r.size = f.U(s->offset + 108, 4);
    return r;
  }
  return std::nullopt;
}

}  // namespace korvato
