"""Lua on the instrument: command lines (0x65) and block images (kinds 0, 1)
run in the simulator's Lua state; prints come back as datagrams to the print
port and, for requests over the pty, as text lines on the serial line."""
import os
import struct
import unittest

from simharness import PrintListener, RawPty, Sim, block_req, crc_ok, lua_req, main, read_req, with_crc


class Lua(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prints = PrintListener()
        cls.sim = Sim("--print-port", str(cls.prints.port), "--lua-timeout-ms", "1000")

    @classmethod
    def tearDownClass(cls):
        cls.sim.stop()
        cls.prints.close()

    def command(self, text: bytes):
        r = self.sim.udp(lua_req(text))
        self.assertEqual(r, with_crc(b"\x01\x65\x00\x00"))

    def test_command_line_prints_come_back_as_datagrams(self):
        self.command(b"print('abc', 1+2) print('done')")
        self.assertEqual(self.prints.gather(b"done\r\n"), b"abc\t3\r\ndone\r\n")

    def test_errors_are_printed_and_the_state_goes_on(self):
        self.command(b"error('boom')")
        self.assertIn(b"boom", self.prints.gather(b"\r\n"))
        self.command(b"local t = {} for i = 1, 1e6 do t[i] = string.rep('x', 1 << 20) end")
        self.assertIn(b"not enough memory", self.prints.gather(b"\r\n"))
        self.command(b"this is not lua")
        self.assertIn(b"syntax", self.prints.gather(b"\r\n").lower())
        self.command(b"print('still here')")
        self.assertIn(b"still here\r\n", self.prints.gather(b"still here\r\n"))

    def test_run_image_in_chunks(self):
        text = b"local t = {}\n" + b"t[#t+1] = 1\n" * 200 + b"print('n=' .. #t)\n"
        self.assertGreater(len(text), 2048)
        for off in range(0, len(text), 1024):
            r = self.sim.udp(block_req(1, len(text), off, text[off:off + 1024]))
            self.assertEqual(r[4], 0)
        self.assertIn(b"n=200\r\n", self.prints.gather(b"n=200\r\n"))

    def test_stored_program_defines_functions_and_can_be_loaded_again(self):
        prog = b"--F03=\xb2\xe2\xca\xd4SWD,test_swd()\nfunction test_swd() print('swd ok') end\n"
        r = self.sim.udp(block_req(0, len(prog), 0, prog))
        self.assertEqual(r[4], 0)
        with open(os.path.join(self.sim.fs, "user.lua"), "rb") as f:
            self.assertEqual(f.read(), prog)
        self.command(b"test_swd()")
        self.assertIn(b"swd ok\r\n", self.prints.gather(b"swd ok\r\n"))
        self.command(b"test_swd = nil dofile('0:/user.lua') test_swd()")
        self.assertIn(b"swd ok\r\n", self.prints.gather(b"swd ok\r\n"))
        self.command(b"dofile('0:/../../etc/passwd')")
        self.assertIn(b"outside 0:/", self.prints.gather(b"\r\n"))
        self.command(b"print(io == nil, os == nil, loadfile == nil)")
        self.assertIn(b"true\ttrue\ttrue\r\n", self.prints.gather(b"true\r\n"))

    def test_instrument_functions_reach_the_registers(self):
        self.command(b"set_tvcc(1.8) gpio_write(4, 1) reg_write(0x144, 1) print('set')")
        self.prints.gather(b"set\r\n")
        m = self.sim.udp(read_req(0x0008, 24))
        tvcc = struct.unpack(">f", m[3 + 24:3 + 28])[0]
        self.assertAlmostEqual(tvcc, 1.8, places=3)
        self.assertEqual(struct.unpack(">H", m[7:9])[0] & 0x10, 0x10)
        self.command(b"print(gpio_read(4), reg_read(0x85), reg_read(0x300))")
        self.assertIn(b"1\t1800\tnil\r\n", self.prints.gather(b"\r\n"))

    def test_runaway_program_is_stopped_and_the_instrument_keeps_answering(self):
        self.command(b"while true do end")
        r = self.sim.udp(read_req(0x0008, 24))  # answered while the program runs
        self.assertTrue(crc_ok(r))
        self.assertIn(b"run time exceeded", self.prints.gather(b"\r\n"))
        self.command(b"delayms(100) print('after delay')")
        self.assertIn(b"after delay\r\n", self.prints.gather(b"after delay\r\n"))

    def test_prints_of_a_pty_request_also_go_on_the_serial_line(self):
        pty = RawPty(self.sim.pty_path)
        try:
            pty.send(lua_req(b"print('over usb')"))
            reply = pty.read(6)
            self.assertEqual(reply, with_crc(b"\x01\x65\x00\x00"))
            self.assertIn(b"over usb\r\n", pty.read(len(b"over usb\r\n")))
            self.assertIn(b"over usb\r\n", self.prints.gather(b"over usb\r\n"))
        finally:
            pty.close()


if __name__ == "__main__":
    main()
