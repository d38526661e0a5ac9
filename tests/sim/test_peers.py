"""Peers nobody here wrote: pymodbus (RTU framing over the pty and over UDP)
and mbpoll (libmodbus over the pty) read what the simulator holds and see
their writes take effect."""
import re
import shutil
import struct
import subprocess
import unittest

from pymodbus.client import ModbusSerialClient, ModbusUdpClient
from pymodbus.transaction import ModbusRtuFramer

from simharness import SimTestCase, main, read_req


def words_to_floats(words):
    return list(struct.unpack(">%df" % (len(words) // 2), struct.pack(">%dH" % len(words), *words)))


class Pymodbus(SimTestCase):
    def exercise(self, client):
        self.assertTrue(client.connect())
        try:
            w = client.write_register(0x0081, 1234, slave=1)
            self.assertFalse(w.isError(), w)
            w = client.write_registers(0x0100, [1, 1, 0xFC18, 1000, 0, 500, 50, 0, 0, 0], slave=1)
            self.assertFalse(w.isError(), w)
            w = client.write_coils(0, [True, False, True], slave=1)
            self.assertFalse(w.isError(), w)
            r = client.read_holding_registers(0x0008, 24, slave=1)
            self.assertFalse(r.isError(), r)
            self.assertEqual(len(r.registers), 24)
            floats = words_to_floats(r.registers[4:])
            self.assertAlmostEqual(floats[0], 1.234, places=3)  # CH1 follows the DC output
            self.assertEqual(r.registers[2], 0b101)  # GPIO_OUT_STATE follows the coils
            back = client.read_holding_registers(0x0100, 10, slave=1)
            self.assertEqual(back.registers, [1, 1, 0xFC18, 1000, 0, 500, 50, 0, 0, 0])
            coils = client.read_coils(0, 3, slave=1)
            self.assertEqual(coils.bits[:3], [True, False, True])
            bad = client.read_holding_registers(0x0300, 1, slave=1)
            self.assertTrue(bad.isError())
            self.assertEqual(bad.exception_code, 2)
        finally:
            client.close()

    def test_rtu_over_pty(self):
        self.exercise(ModbusSerialClient(self.sim.pty_path, framer=ModbusRtuFramer, baudrate=115200, timeout=1))

    def test_rtu_over_udp(self):
        self.exercise(ModbusUdpClient("127.0.0.1", port=self.sim.port, framer=ModbusRtuFramer, timeout=1))


@unittest.skipUnless(shutil.which("mbpoll"), "mbpoll not installed")
class Mbpoll(SimTestCase):
    def mbpoll(self, *args):
        cmd = ["mbpoll", "-m", "rtu", "-b", "115200", "-P", "none", "-a", "1", "-0", "-1", "-o", "1"]
        out = subprocess.run(cmd + list(args), capture_output=True, text=True, timeout=20)
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        return out.stdout

    def values(self, text):
        return {int(k): v for k, v in re.findall(r"^\[(\d+)\]:\s+(\S+)", text, re.M)}

    def test_reads_and_writes(self):
        p = self.sim.pty_path
        self.mbpoll("-t", "4", "-r", "0x81", p, "3000")                 # 0x06
        self.mbpoll("-t", "4", "-r", "0x140", p, "1", "1", "0", "0")   # 0x10: D0, D1 outputs
        self.mbpoll("-t", "0", "-r", "0", p, "1", "0", "1", "1")       # 0x0F
        floats = self.values(self.mbpoll("-t", "4:float", "-B", "-r", "12", "-c", "5", p))
        self.assertAlmostEqual(float(floats[12]), 3.0, places=3)       # CH1_VOLT
        words = self.values(self.mbpoll("-t", "4", "-r", "8", "-c", "24", p))
        self.assertEqual(len(words), 24)
        self.assertEqual(int(words[10]), 0b1101)                       # GPIO_OUT_STATE
        self.assertEqual(int(words[8]) & 0b11, 0b01)                   # D0 high, D1 low (outputs)
        dirs = self.values(self.mbpoll("-t", "4", "-r", "0x140", "-c", "4", p))
        self.assertEqual([int(dirs[0x140 + i]) for i in range(4)], [1, 1, 0, 0])
        # Our own frames see the same state over UDP.
        r = self.sim.udp(read_req(0x0008, 24))
        self.assertEqual(struct.unpack(">H", r[7:9])[0], 0b1101)


if __name__ == "__main__":
    main()
