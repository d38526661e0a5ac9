"""The starter device files against the flash images they name, read with
readers written elsewhere: the stock Lua interpreter runs each device file,
pyOCD's ELF reader gives each image's FlashDevice record. Every image named
exists, and the address the window puts into the data rows lies in the
memory of the first algorithm it offers.
Usage: test_starter_images.py <starter dir> <image dir>"""
import os
import struct
import subprocess
import sys
import unittest

from pyocd.core.memory_map import MemoryMap
from pyocd.debug.elf.elf import ELFBinaryFile

STARTER = IMAGES = None
INSTRUMENT_ALGO = "0:/KORVATO/Programmer/Algo/"
# What the window offers when a device file has no AlgoFile_List.
DEFAULT_ORDER = ["AlgoFile_AP", "AlgoFile_LD", "AlgoFile_DAT", "AlgoFile_CFG", "AlgoFile_FLASH", "AlgoFile_OPT",
                 "AlgoFile_OTP", "AlgoFile_EEPROM", "AlgoFile_QSPI", "AlgoFile_SPI", "AlgoFile_NAND"]

DUMP = r"""
local f = assert(loadfile(arg[1], "t"))
f(); config_cpu(); pc_default()
print("FLASH_ADDRESS", string.format("%d", FLASH_ADDRESS))
if type(AlgoFile_List) == "table" then
  for i, name in ipairs(AlgoFile_List) do print("LIST", name) end
end
for name, value in pairs(_G) do
  if type(name) == "string" and name:match("^AlgoFile_") and type(value) == "string" and value ~= "" then
    print("ALGO", name, value)
  end
end
"""


def device_files():
    with open(os.path.join(STARTER, "device.csv"), "rb") as f:
        lines = f.read().decode("gbk").split("\r\n")[1:-1]
    files = set()
    for line in lines:
        maker, series, _device, lua = line.split(",")[:4]
        folder = maker.split("(")[0].strip()
        files.add(os.path.join(STARTER, "Programmer", "Device", folder, series, lua))
    return sorted(files)


def globals_of(path):
    out = subprocess.run(["lua5.3", "-", path], input=DUMP.encode(), capture_output=True, check=True).stdout.decode("gbk")
    flash, order, algos = None, [], {}
    for line in out.splitlines():
        kind, *rest = line.split("\t")
        if kind == "FLASH_ADDRESS":
            flash = int(rest[0])
        elif kind == "LIST":
            order.append(rest[0])
        elif kind == "ALGO":
            algos[rest[0]] = rest[1]
    return flash, order or [n for n in DEFAULT_ORDER if n in algos], algos


def record_of(image):
    elf = ELFBinaryFile(image, MemoryMap())
    try:
        record = elf.symbol_decoder.get_symbol_for_name("FlashDevice")
        section = next(s for s in elf.sections if s.name == "DevDscr")
        blob = bytes(section.data)[record.address - section.start:]
        _vers, _name, _type, adr, size = struct.unpack_from("<H128sHLL", blob, 0)
        return adr, size
    finally:
        elf.close()


class StarterImages(unittest.TestCase):
    def test_every_named_image_exists_and_the_first_covers_the_flash_address(self):
        files = device_files()
        self.assertGreaterEqual(len(files), 9)
        for path in files:
            with self.subTest(device_file=os.path.basename(path)):
                self.assertTrue(os.path.isfile(path))
                flash, order, algos = globals_of(path)
                self.assertTrue(order)
                for name in order:
                    value = algos[name]
                    self.assertTrue(value.startswith(INSTRUMENT_ALGO), value)
                    self.assertTrue(os.path.isfile(os.path.join(IMAGES, value[len(INSTRUMENT_ALGO):])), value)
                adr, size = record_of(os.path.join(IMAGES, algos[order[0]][len(INSTRUMENT_ALGO):]))
                self.assertTrue(adr <= flash < adr + size, f"0x{flash:08X} outside 0x{adr:08X}+0x{size:X}")


if __name__ == "__main__":
    STARTER, IMAGES = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
