"""Static and loader-rule checks of every flash-algorithm image, read with
readers written elsewhere: pyelftools for headers, sections, symbols,
relocations and build attributes, pyOCD's ELF reader for what a debug-probe
loader sees. Usage: test_images.py <image dir> <expected table>"""
import struct
import sys
import unittest

from elftools.elf.elffile import ELFFile
from elftools.elf.sections import SymbolTableSection
from pyocd.core.memory_map import MemoryMap
from pyocd.debug.elf.elf import ELFBinaryFile

IMAGE_DIR = TABLE = None

BASE_ENTRIES = {"Init", "UnInit", "EraseSector", "ProgramPage"}
ALL_ENTRIES = BASE_ENTRIES | {"EraseChip", "Verify", "BlankCheck"}
RECORD_HEAD = "<H128sHLLLLBxxxLL"
RECORD_SIZE = 0x10A0
CPU_ARCH = {12: "v6S-M", 10: "v7-M", 13: "v7E-M"}

# Relocation types that store an absolute address (ARM ELF ABI numbering),
# and the ones that go through a GOT.
ABSOLUTE = {2: "R_ARM_ABS32", 5: "R_ARM_ABS16", 6: "R_ARM_ABS12", 7: "R_ARM_THM_ABS5", 8: "R_ARM_ABS8",
            43: "R_ARM_MOVW_ABS_NC", 44: "R_ARM_MOVT_ABS", 47: "R_ARM_THM_MOVW_ABS_NC",
            48: "R_ARM_THM_MOVT_ABS", 38: "R_ARM_TARGET1"}
GOT = {26: "R_ARM_GOT_BREL", 95: "R_ARM_GOT_ABS", 96: "R_ARM_GOT_PREL", 97: "R_ARM_GOT_BREL12",
       25: "R_ARM_BASE_PREL", 24: "R_ARM_GOTOFF32", 21: "R_ARM_GLOB_DAT", 22: "R_ARM_JUMP_SLOT",
       23: "R_ARM_RELATIVE"}


def load_table(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            c = [x.strip() for x in line.split("|")]
            rows.append(dict(image=c[0], name=c[1], type=int(c[2]), adr=int(c[3], 0), size=int(c[4], 0),
                             page=int(c[5], 0), to_prog=int(c[6]), to_erase=int(c[7]),
                             sector=int(c[8], 0), entries=BASE_ENTRIES | set(c[9].split()),
                             arch=c[10]))
    return rows


def image_path(row):
    return f"{IMAGE_DIR}/flashalgo-{row['image']}.FLM"


def decode_record(blob):
    """The loader's reading: fixed head, then sector pairs up to the end pair."""
    head = struct.unpack_from(RECORD_HEAD, blob, 0)
    sectors, off = [], struct.calcsize(RECORD_HEAD)
    while True:
        pair = struct.unpack_from("<LL", blob, off)
        off += 8
        if pair == (0xFFFFFFFF, 0xFFFFFFFF):
            break
        sectors.append(pair)
    return head, sectors, off


class Images(unittest.TestCase):
    rows = []

    def test_elf_header_sections_and_record(self):
        for row in self.rows:
            with self.subTest(image=row["image"]):
                with open(image_path(row), "rb") as f:
                    elf = ELFFile(f)
                    self.assertEqual(elf.elfclass, 32)
                    self.assertTrue(elf.little_endian)
                    self.assertEqual(elf["e_machine"], "EM_ARM")
                    alloc = [s for s in elf.iter_sections() if s["sh_flags"] & 2]
                    self.assertEqual([(s.name, s["sh_type"]) for s in alloc],
                                     [("PrgCode", "SHT_PROGBITS"), ("PrgData", "SHT_PROGBITS"),
                                      ("PrgData", "SHT_NOBITS"), ("DevDscr", "SHT_PROGBITS")])
                    self.assertEqual(alloc[0]["sh_addr"], 0)
                    for a, b in zip(alloc, alloc[1:]):
                        self.assertEqual(a["sh_addr"] + a["sh_size"], b["sh_addr"], f"{a.name} -> {b.name}")
                    self.assertEqual(alloc[3]["sh_size"], RECORD_SIZE)

                    symtab = elf.get_section_by_name(".symtab")
                    self.assertIsInstance(symtab, SymbolTableSection)
                    funcs = {s.name: s for s in symtab.iter_symbols() if s["st_info"]["type"] == "STT_FUNC"
                             and s["st_info"]["bind"] == "STB_GLOBAL"}
                    self.assertEqual(set(funcs) & ALL_ENTRIES, row["entries"])
                    for name in row["entries"]:
                        self.assertEqual(funcs[name]["st_value"] & 1, 1, f"{name} must be Thumb")
                        self.assertLess(funcs[name]["st_value"], alloc[0]["sh_size"])

                    rec = alloc[3].data()
                    head, sectors, end = decode_record(rec)
                    self.assertEqual(head, (0x0101, row["name"].encode().ljust(128, b"\0"), row["type"], row["adr"],
                                            row["size"], row["page"], 0, 0xFF, row["to_prog"], row["to_erase"]))
                    self.assertEqual(sectors, [(row["sector"], 0)])
                    self.assertEqual(rec[end:], bytes(RECORD_SIZE - end), "record tail must be zero")

    def test_loader_rules(self):
        """What a debug-probe loader demands, seen through pyOCD's reader."""
        for row in self.rows:
            with self.subTest(image=row["image"]):
                elf = ELFBinaryFile(image_path(row), MemoryMap())
                try:
                    secs = [(s.name, s.type) for s in elf.sections]
                    self.assertEqual(secs.count(("PrgCode", "SHT_PROGBITS")), 1)
                    self.assertEqual(secs.count(("PrgData", "SHT_PROGBITS")), 1)
                    self.assertEqual(secs.count(("PrgData", "SHT_NOBITS")), 1)
                    code = next(s for s in elf.sections if s.name == "PrgCode")
                    rw = next(s for s in elf.sections if s.name == "PrgData" and s.type == "SHT_PROGBITS")
                    zi = next(s for s in elf.sections if s.name == "PrgData" and s.type == "SHT_NOBITS")
                    self.assertEqual(code.start, 0)
                    self.assertEqual(rw.start, code.start + code.length)
                    self.assertEqual(zi.start, rw.start + rw.length)
                    self.assertGreater(rw.length, 0)
                    self.assertGreater(zi.length, 0)

                    dec = elf.symbol_decoder
                    rec_sym = dec.get_symbol_for_name("FlashDevice")
                    self.assertEqual(rec_sym.type, "STT_OBJECT")
                    dev = next(s for s in elf.sections if s.name == "DevDscr")
                    blob = bytes(dev.data)[rec_sym.address - dev.start:]
                    head, sectors, _ = decode_record(blob)
                    self.assertEqual(head[1].rstrip(b"\0").decode(), row["name"])
                    self.assertEqual((head[3], head[4], head[5]), (row["adr"], row["size"], row["page"]))
                    for name in row["entries"]:
                        sym = dec.get_symbol_for_name(name)
                        self.assertEqual(sym.type, "STT_FUNC", name)
                        self.assertEqual(sym.address & 1, 1, name)
                finally:
                    elf.close()

    def test_position_independence_and_isa(self):
        for row in self.rows:
            with self.subTest(image=row["image"]):
                with open(image_path(row), "rb") as f:
                    elf = ELFFile(f)
                    names = [s.name for s in elf.iter_sections()]
                    self.assertFalse([n for n in names if "got" in n.lower() or n in (".dynamic", ".interp")])
                    symtab = elf.get_section_by_name(".symtab")
                    self.assertFalse([s.name for s in symtab.iter_symbols() if s.name == "_GLOBAL_OFFSET_TABLE_"])
                    image_end = sum(s["sh_size"] for s in elf.iter_sections()
                                    if s.name in ("PrgCode", "PrgData"))
                    # Linked with --emit-relocs, so every reference the linker resolved is listed.
                    relsecs = [s for s in elf.iter_sections() if s["sh_type"] in ("SHT_REL", "SHT_RELA")]
                    for rs in relsecs:
                        for r in rs.iter_relocations():
                            t = r["r_info_type"]
                            self.assertNotIn(t, GOT, f"{GOT.get(t)} at {r['r_offset']:#x}")
                            if t in ABSOLUTE:
                                target = symtab.get_symbol(r["r_info_sym"])["st_value"]
                                self.assertFalse(0 <= target < image_end,
                                                 f"{ABSOLUTE[t]} at {r['r_offset']:#x} points into the image")
                    attrs = {}
                    for sub in elf.get_section_by_name(".ARM.attributes").iter_subsections():
                        for subsub in sub.iter_subsubsections():
                            attrs.update({a.tag: a.value for a in subsub.iter_attributes()})
                    self.assertEqual(CPU_ARCH.get(attrs["TAG_CPU_ARCH"]), row["arch"])
                    if row["arch"] == "v6S-M":
                        self.assertEqual(attrs["TAG_THUMB_ISA_USE"], 1, "Thumb-1 only")


if __name__ == "__main__":
    IMAGE_DIR, TABLE = sys.argv[1], sys.argv[2]
    Images.rows = load_table(TABLE)
    unittest.main(argv=sys.argv[:1], verbosity=1)
