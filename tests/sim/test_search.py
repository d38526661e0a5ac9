"""Search and network settings: broadcast reads answered per instrument with
a MAC prefix, broadcast writes taken only by the instrument they name."""
import struct
import unittest

import hashlib
import os
import select

from simharness import PrintListener, Sim, block_req, crc_ok, lua_req, main, read_req, with_crc, write_multi_req, \
    write_req

EVERY = b"\xff" * 6


def records(datagram):
    """Splits a datagram into (mac, 47-byte frame) records."""
    out = []
    for at in range(0, len(datagram), 53):
        rec = datagram[at:at + 53]
        out.append((rec[:6], rec[6:]))
    return out


def identity(frame):
    d = frame[3:45]
    return {
        "cpu": d[0:12], "hard": struct.unpack(">H", d[12:14])[0], "soft": struct.unpack(">H", d[14:16])[0],
        "mac": d[16:22], "ip": tuple(d[22:26]), "mask": tuple(d[26:30]), "gw": tuple(d[30:34]),
        "port": struct.unpack(">H", d[34:36])[0], "sys_ip": tuple(d[36:40]),
        "sys_port": struct.unpack(">H", d[40:42])[0],
    }


class Search(unittest.TestCase):
    def setUp(self):
        self.sim = Sim("--instruments", "3", pty=False)

    def tearDown(self):
        self.sim.stop()

    def search(self):
        grams = self.sim.udp_all(EVERY + read_req(0xFF00, 21), count=3)
        found = []
        for g in grams:
            self.assertEqual(len(g), 53)
            for mac, frame in records(g):
                self.assertTrue(crc_ok(frame))
                self.assertEqual(frame[:3], b"\x01\x03\x2a")
                found.append((mac, identity(frame)))
        return found

    def test_each_instrument_answers_with_its_own_identity(self):
        found = self.search()
        self.assertEqual(len(found), 3)
        for mac, ident in found:
            self.assertEqual(mac, ident["mac"])
        for key in ("mac", "ip", "cpu"):
            self.assertEqual(len({ident[key] for _, ident in found}), 3, key)
        first = found[0][1]
        self.assertEqual(first["ip"], (127, 0, 0, 1))
        self.assertEqual(first["port"], self.sim.port)
        # Each is reached by unicast at its own address, without prefix.
        for _, ident in found:
            plain = self.sim.udp_to(".".join(map(str, ident["ip"])), read_req(0xFF00, 21))
            self.assertEqual(identity(plain), ident)

    def test_a_mac_prefix_reaches_one_instrument(self):
        found = self.search()
        mac = found[1][0]
        grams = self.sim.udp_all(mac + read_req(0xFF00, 21), count=1)
        self.assertEqual([r[0] for g in grams for r in records(g)], [mac])
        self.assertEqual(self.sim.udp_all(b"\x02\x00\x00\x00\x00\x99" + read_req(0xFF00, 21), wait=0.3), [])

    def test_network_write_changes_only_the_named_instrument(self):
        found = self.search()
        mac = found[2][0]
        words = [0x0A00, 0x0005, 0xFFFF, 0x0000, 0x0A00, 0x0001, 8080, 0x0A00, 0x0009, 9000]
        replies = self.sim.udp_all(mac + write_multi_req(0xFF0B, words), count=1)
        self.assertEqual(len(replies), 1)
        self.assertEqual(replies[0][:6], mac)
        self.assertEqual(replies[0][6:12], write_multi_req(0xFF0B, words)[:6])
        after = {m: i for m, i in self.search()}
        self.assertEqual(after[mac]["ip"], (10, 0, 0, 5))
        self.assertEqual(after[mac]["mask"], (255, 255, 0, 0))
        self.assertEqual(after[mac]["port"], 8080)
        self.assertEqual(after[mac]["sys_port"], 9000)
        self.assertEqual(after[found[0][0]], found[0][1])
        # FF..FF: every instrument takes it.
        self.sim.udp_all(EVERY + write_multi_req(0xFF14, [1234]), count=3)
        self.assertEqual({i["sys_port"] for _, i in self.search()}, {1234})

    def test_identity_part_is_read_only(self):
        self.assertEqual(self.sim.udp(write_multi_req(0xFF08, [1, 2, 3])), with_crc(b"\x01\x90\x02"))


class SeveralInstruments(unittest.TestCase):
    """Each instrument of a run at its own loopback address: its own
    registers, file system, prints and faults."""

    def setUp(self):
        self.prints = PrintListener()
        self.sim = Sim("--instruments", "3", "--print-port", str(self.prints.port), pty=False, control=True)

    def tearDown(self):
        self.sim.stop()
        self.prints.close()

    def test_registers_and_files_are_each_instruments_own(self):
        for n in (1, 2, 3):
            self.assertEqual(self.sim.udp_to("127.0.0.%d" % n, write_req(0x0081, 100 * n)), write_req(0x0081, 100 * n))
        for n in (1, 2, 3):
            self.assertEqual(self.sim.udp_to("127.0.0.%d" % n, read_req(0x0081, 1))[3:5], struct.pack(">H", 100 * n))
        content = b"only on the second"
        path = b"0:/KORVATO/x.txt"
        image = struct.pack(">I", len(content)) + hashlib.md5(content).digest() + bytes([len(path)]) + path + content
        self.assertEqual(self.sim.udp_to("127.0.0.2", block_req(7, len(image), 0, image))[4], 0)
        with open(os.path.join(self.sim.fs, "..", "instrument2", "KORVATO", "x.txt"), "rb") as f:
            self.assertEqual(f.read(), content)
        self.assertFalse(os.path.exists(os.path.join(self.sim.fs, "KORVATO", "x.txt")))

    def test_prints_come_from_the_instruments_address(self):
        self.sim.udp_to("127.0.0.3", lua_req(b"print('three')"))
        r, _, _ = select.select([self.prints.sock], [], [], 3)
        self.assertTrue(r)
        data, sender = self.prints.sock.recvfrom(4096)
        self.assertEqual((data, sender[0]), (b"three\r\n", "127.0.0.3"))

    def test_a_fault_can_name_one_instrument(self):
        self.assertEqual(self.sim.control("@2 silent on"), "ok")
        self.assertIsNone(self.sim.udp_to("127.0.0.2", read_req(0x0081, 1), timeout=0.3))
        self.assertIsNotNone(self.sim.udp_to("127.0.0.3", read_req(0x0081, 1)))
        self.assertTrue(self.sim.control("@4 silent on").startswith("error"))
        self.assertEqual(self.sim.control("silent off"), "ok")
        self.assertIsNotNone(self.sim.udp_to("127.0.0.2", read_req(0x0081, 1)))


class MergedSearch(unittest.TestCase):
    def test_merge_puts_every_record_in_one_datagram(self):
        sim = Sim("--instruments", "4", "--merge", pty=False)
        try:
            grams = sim.udp_all(EVERY + read_req(0xFF00, 21), count=1)
            self.assertEqual([len(g) for g in grams], [4 * 53])
            self.assertEqual(len({mac for mac, _ in records(grams[0])}), 4)
        finally:
            sim.stop()


if __name__ == "__main__":
    main()
