"""Memory read-back (0x66) from the simulated target, and the boot loader's
upgrade sequence over the pty, as the desktop's upgrade job drives it."""
import os
import struct
import tempfile
import unittest

from simharness import (RawPty, Sim, crc_ok, main, memread_req, read_req, record_req, regs_of, with_crc,
                        write_multi_req, write_req)


def pattern(address):
    return (address ^ (address >> 8) ^ (address >> 16) ^ (address >> 24)) & 0xFF


class MemoryRead(unittest.TestCase):
    def check(self, sim, address, expect):
        r = sim.udp(memread_req(address, len(expect)))
        self.assertTrue(crc_ok(r))
        self.assertEqual(len(r), 15 + len(expect))
        self.assertEqual(r[:4], b"\x01\x66\x00\x00")
        self.assertEqual(struct.unpack(">II", r[4:12]), (address, len(expect)))
        self.assertEqual(r[12], 0)
        self.assertEqual(r[13:-2], expect)

    def test_pattern_without_an_image(self):
        sim = Sim(pty=False)
        try:
            self.check(sim, 0x08000000, bytes(pattern(0x08000000 + i) for i in range(1024)))
            self.check(sim, 0xFFFFFF00, bytes(pattern((0xFFFFFF00 + i) & 0xFFFFFFFF) for i in range(512)))
            for length in (0, 4097):
                self.assertEqual(sim.udp(memread_req(0, length)), with_crc(b"\x01\xe6\x03"))
        finally:
            sim.stop()

    def test_image_at_its_base_and_erased_flash_around_it(self):
        image = os.urandom(1500)
        with tempfile.NamedTemporaryFile(delete=False) as f:
            f.write(image)
        sim = Sim("--target-image", f.name, "--target-base", "0x20000000", pty=False)
        try:
            self.check(sim, 0x20000000, image[:1024])
            self.check(sim, 0x20000400, image[1024:] + b"\xff" * (2048 - 1500))
            self.check(sim, 0x1FFFFFF0, b"\xff" * 16 + image[:16])
        finally:
            sim.stop()
            os.unlink(f.name)


class Upgrade(unittest.TestCase):
    def setUp(self):
        self.out = tempfile.NamedTemporaryFile(delete=False).name
        os.unlink(self.out)
        self.sim = Sim("--firmware-out", self.out, udp=True)
        self.pty = RawPty(self.sim.pty_path)

    def tearDown(self):
        self.pty.close()
        self.sim.stop()
        if os.path.exists(self.out):
            os.unlink(self.out)

    def ask(self, frame, n):
        self.pty.send(frame)
        return self.pty.read(n)

    def soft_version(self):
        return regs_of(self.sim.udp(read_req(0xFF00, 21)))[7]

    def test_whole_sequence_stores_the_image_and_restarts(self):
        image = os.urandom(300000)  # 3 sectors, 586 records, the last of 480 bytes
        version = self.soft_version()
        self.assertEqual(regs_of(self.ask(read_req(0xFF86, 1), 7)), [0])
        self.assertEqual(self.ask(write_req(0xFF7F, 2), 8), write_req(0xFF7F, 2))
        self.assertEqual(regs_of(self.ask(read_req(0xFF86, 1), 7)), [1])
        # In the boot loader the application's registers are gone.
        self.assertEqual(self.ask(read_req(0x0008, 24), 5), with_crc(b"\x01\x83\x02"))
        info = [0, 0x0802, 0, len(image) >> 16, len(image) & 0xFFFF]
        echo = self.ask(write_multi_req(0xFF88, info), 8)
        self.assertEqual(echo, with_crc(write_multi_req(0xFF88, info)[:6]))
        # A record before its sector is erased is refused.
        self.assertEqual(self.ask(record_req(0, 512, image[:512]), 5), with_crc(b"\x01\x95\x04"))
        for e in range(3):
            self.assertEqual(self.ask(write_req(0xFF8D, e), 8), write_req(0xFF8D, e))
        blocks = len(image) // 512 + 1
        self.assertEqual(blocks, 586)
        for b in range(blocks):
            payload = image[512 * b:512 * b + 512]
            req = record_req(b, len(payload), payload)
            self.assertEqual(self.ask(req, 524), req, b)
        self.assertEqual(len(image) % 512, 480)
        self.assertEqual(self.ask(write_req(0xFF8E, 1), 8), write_req(0xFF8E, 1))
        with open(self.out, "rb") as f:
            self.assertEqual(f.read(), image)
        # Restarted into the new firmware: the application answers again.
        self.assertEqual(len(self.ask(read_req(0x0008, 24), 53)), 53)
        self.assertEqual(self.ask(write_req(0xFF7F, 1), 8), write_req(0xFF7F, 1))
        self.assertEqual(self.soft_version(), version + 1)

    def test_upgrade_requests_outside_the_boot_loader_are_refused(self):
        self.assertEqual(self.ask(record_req(0, 10, b"x" * 10), 5), with_crc(b"\x01\x95\x01"))
        self.assertEqual(self.ask(write_req(0xFF8D, 0), 5), with_crc(b"\x01\x86\x04"))
        self.assertEqual(self.ask(write_multi_req(0xFF88, [0, 0x802, 0, 0, 16]), 5), with_crc(b"\x01\x90\x04"))

    def test_size_over_2mb_and_sector_out_of_range(self):
        self.ask(write_req(0xFF7F, 2), 8)
        self.assertEqual(self.ask(write_multi_req(0xFF88, [0, 0x802, 0, 0x20, 1]), 5), with_crc(b"\x01\x90\x03"))
        self.assertEqual(self.ask(write_req(0xFF8D, 16), 5), with_crc(b"\x01\x86\x03"))
        # SYS_CMD = 1 leaves the boot loader without writing anything.
        self.assertEqual(self.ask(write_req(0xFF7F, 1), 8), write_req(0xFF7F, 1))
        self.assertFalse(os.path.exists(self.out))
        self.assertEqual(regs_of(self.ask(read_req(0xFF86, 1), 7)), [0])


if __name__ == "__main__":
    main()
