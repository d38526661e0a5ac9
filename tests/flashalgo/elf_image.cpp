/*
 * Turns a 32-bit ARM ELF file into an AlgoImage: the bytes to load, the global symbols and the
 * device record. load_image reads the whole file, checks the header, then walks the section
 * headers once, sorting sections by name and type. The device section is only remembered during
 * that walk and parsed after it. Failures are reported as std::runtime_error, and entry() later
 * looks up addresses in the collected symbols.
 */
#include "elf_image.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// Copies the value out with memcpy, so the offset needs no alignment. A 4-byte read at offset 8
// needs at least 12 bytes, otherwise it throws.
template <class T>
T at(const std::vector<uint8_t>& f, size_t off) {
  if (off + sizeof(T) > f.size()) throw std::runtime_error("truncated ELF");
  T v;
  std::memcpy(&v, f.data() + off, sizeof v);
  return v;
}

uint32_t le32(const std::vector<uint8_t>& b, size_t off) { return at<uint32_t>(b, off); }

}  // namespace

uint32_t AlgoImage::entry(const std::string& name) const {
  // find() keeps the map unchanged, and an absent name throws instead of yielding address 0.
  auto it = symbols.find(name);
  if (it == symbols.end()) throw std::runtime_error("no symbol " + name);
  return it->second;
}

AlgoImage load_image(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto eh = at<Elf32_Ehdr>(f, 0);
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS32 || eh.e_machine != EM_ARM)
    throw std::runtime_error(path + ": not an ELF32 ARM file");
  std::vector<Elf32_Shdr> sh(eh.e_shnum);
  for (unsigned i = 0; i < eh.e_shnum; i++) sh[i] = at<Elf32_Shdr>(f, eh.e_shoff + i * sizeof(Elf32_Shdr));
  auto secname = [&](const Elf32_Shdr& s) {
    return std::string(reinterpret_cast<const char*>(f.data() + sh[eh.e_shstrndx].sh_offset + s.sh_name));
  };

  AlgoImage img;
  // Points into sh, which must not be resized from here on.
  const Elf32_Shdr* dev = nullptr;
  for (const auto& s : sh) {
    std::string n = secname(s);
    if (n == "PrgCode" || (n == "PrgData" && s.sh_type == SHT_PROGBITS)) {
      // Sections sit at their link address, so an offset in load equals that address, and gaps are
      // zero-filled. With code at 0 of size 0x100 and data at 0x104 of size 8, load grows to
      // 0x10C.
      if (img.load.size() < s.sh_addr + s.sh_size) img.load.resize(s.sh_addr + s.sh_size);
      std::memcpy(img.load.data() + s.sh_addr, f.data() + s.sh_offset, s.sh_size);
      if (n == "PrgCode")
        img.code_size = s.sh_size;
      else
        img.data_start = s.sh_addr;
    } else if (n == "PrgData" && s.sh_type == SHT_NOBITS) {
      // A NOBITS section has no bytes in the file, so only its size is kept and load does not
      // grow.
      img.zero_size = s.sh_size;
    } else if (n == "DevDscr") {
      dev = &s;
    } else if (s.sh_type == SHT_SYMTAB) {
      const Elf32_Shdr& strtab = sh[s.sh_link];
      for (size_t off = s.sh_offset; off + sizeof(Elf32_Sym) <= s.sh_offset + s.sh_size; off += sizeof(Elf32_Sym)) {
        auto sym = at<Elf32_Sym>(f, off);
        int type = ELF32_ST_TYPE(sym.st_info);
        if (ELF32_ST_BIND(sym.st_info) == STB_GLOBAL && (type == STT_FUNC || type == STT_OBJECT))
          img.symbols[reinterpret_cast<const char*>(f.data() + strtab.sh_offset + sym.st_name)] = sym.st_value;
      }
    }
  }
  if (!dev || img.load.empty()) throw std::runtime_error(path + ": PrgCode, PrgData or DevDscr missing");
  std::vector<uint8_t> rec(f.begin() + dev->sh_offset, f.begin() + dev->sh_offset + dev->sh_size);
  img.record.name = reinterpret_cast<const char*>(rec.data() + 2);
  img.record.type = at<uint16_t>(rec, 130);
  img.record.adr = le32(rec, 132);
  img.record.size = le32(rec, 136);
  img.record.page = le32(rec, 140);
  img.record.to_prog = le32(rec, 152);
  img.record.to_erase = le32(rec, 156);
  // Sector pairs take 8 bytes each until a first word of 0xFFFFFFFF. With that word at 168 there
  // is one pair; without it, at() throws at the end of the record.
  for (size_t off = 160; le32(rec, off) != 0xFFFFFFFFu; off += 8)
    img.record.sectors.emplace_back(le32(rec, off), le32(rec, off + 4));
  return img;
}
