"""Register map over UDP and the pty: live values, writes, exceptions."""
import math
import struct
import unittest

from simharness import (Sim, RawPty, crc_ok, floats_of, main, read_req, regs_of, with_crc, write_multi_req,
                        write_req)


def coils_req(start, levels):
    m = (len(levels) + 7) // 8
    packed = bytearray(m)
    for i, lv in enumerate(levels):
        if lv:
            packed[i // 8] |= 1 << (i % 8)
    return with_crc(struct.pack(">BBHHB", 1, 0x0F, start, len(levels), m) + bytes(packed))


class RegisterMap(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sim = Sim("--calib-guard", "0x1234")
        cls.pty = RawPty(cls.sim.pty_path)

    @classmethod
    def tearDownClass(cls):
        cls.pty.close()
        cls.sim.stop()

    def pty_request(self, frame, reply_len):
        self.pty.send(frame)
        return self.pty.read(reply_len)

    def measurement(self):
        r = self.sim.udp(read_req(0x0008, 24))
        self.assertEqual(len(r), 53)
        self.assertTrue(crc_ok(r))
        self.assertEqual(r[:3], b"\x01\x03\x30")
        return struct.unpack(">4H10f", r[3:-2])

    def test_both_paths_answer_the_measurement_block(self):
        over_pty = self.pty_request(read_req(0x0008, 24), 53)
        self.assertEqual(len(over_pty), 53)
        self.assertTrue(crc_ok(over_pty))
        self.assertEqual(over_pty[:3], b"\x01\x03\x30")
        self.assertEqual(len(self.measurement()), 14)

    def test_dc_output_and_tvcc_show_in_the_measurements(self):
        self.assertEqual(self.sim.udp(write_req(0x0081, 1500)), write_req(0x0081, 1500))
        self.assertEqual(self.sim.udp(write_req(0x0085, 2500)), write_req(0x0085, 2500))
        m = self.measurement()
        self.assertAlmostEqual(m[4], 1.5, places=3)   # CH1 volts follow the DAC
        self.assertAlmostEqual(m[8], 2.5, places=3)   # TVCC volts follow TVCC_SET_MV
        self.assertAlmostEqual(m[5], 1.25, places=3)  # CH2 carries a 0..TVCC clock

    def test_dc_outputs_feed_ch1_and_the_load(self):
        # The desktop selects a DC output with a type-0 waveform block that
        # switches the output on, then writes the DC register. The load is 1 kOhm.
        self.sim.udp(write_multi_req(0x0100, [1, 0, (-5000) & 0xFFFF, 5000, 0, 2000, 50, 0, 0, 1]))
        self.sim.udp(write_multi_req(0x01FF, [0, 1, 1, 0, 0, 0, 0, 12, 0, 32768, 50, 0, 0, 1, 3, 1]))
        cases = [
            (0x0081, -2000, -2.0, -2.0),  # DAC_VOLT_MV: volts as set
            (0x0083, 1500, 1.5, 1.5),     # DAC_CURR_UA: 1.5 mA through the load
            (0x0083, 21000, 12.0, 12.0),  # beyond the current source's 12 V
            (0x0081, 700, 0.7, 0.7),      # back to the voltage output
        ]
        for reg, value, volts, milliamps in cases:
            with self.subTest(reg=hex(reg), value=value):
                self.assertEqual(self.sim.udp(write_req(reg, value & 0xFFFF)), write_req(reg, value & 0xFFFF))
                m = self.measurement()
                self.assertAlmostEqual(m[4], volts, places=3)      # CH1_VOLT
                self.assertAlmostEqual(m[6], volts, places=3)      # LOAD_VOLT
                self.assertAlmostEqual(m[7], milliamps, places=3)  # LOAD_CURR
                page = floats_of(self.sim.udp(read_req(0x2000, 512)))
                self.assertAlmostEqual(min(page), volts, places=3)
                self.assertAlmostEqual(max(page), volts, places=3)
        # A waveform type takes the output over: CH1 shows its mean again.
        self.sim.udp(write_multi_req(0x0100, [1, 1, (-1000) & 0xFFFF, 3000, 0, 2000, 50, 0, 0, 1]))
        self.assertAlmostEqual(self.measurement()[4], 1.0, places=3)
        self.sim.udp(write_req(0x0109, 0))
        self.sim.udp(write_req(0x0081, 0))

    def test_raw_adc_agrees_with_the_calibration_block(self):
        self.sim.udp(write_req(0x0081, 2000))
        self.sim.udp(write_req(0x0202, 1))  # CH1 range 1 (6.4 V)
        cal = self.sim.udp(read_req(0xC000, 232))
        self.assertEqual(cal[2], 208)
        self.assertEqual(len(cal), 5 + 464)
        x1, y1, x2, y2 = struct.unpack(">4f", cal[3 + 16:3 + 32])  # CH1_R2: registers 8..15
        raw = floats_of(self.sim.udp(read_req(0x0040, 18)))
        self.assertEqual(len(raw), 9)
        volts = y1 + (raw[0] - x1) * (y2 - y1) / (x2 - x1)
        self.assertAlmostEqual(volts, 2.0, delta=0.01)
        self.sim.udp(write_req(0x0202, 0))

    def test_coils_drive_the_gpio_words(self):
        levels = [1, 0, 1, 1, 0, 0, 0, 0, 0, 1]
        self.assertEqual(self.sim.udp(coils_req(0, levels))[:6], coils_req(0, levels)[:6])
        self.sim.udp(write_multi_req(0x0140, [1, 1, 0, 1, 0, 0, 0, 0, 0, 0]))  # D0, D1, D3 outputs
        m = self.measurement()
        self.assertEqual(m[2], 0b1000001101)  # GPIO_OUT_STATE: the coils
        # Outputs read their own level, inputs float high.
        self.assertEqual(m[0], 0b1111111101)

    def test_written_values_read_back(self):
        values = list(range(1, 17))
        self.assertEqual(self.sim.udp(write_multi_req(0x01FF, values))[:6], write_multi_req(0x01FF, values)[:6])
        self.assertEqual(regs_of(self.sim.udp(read_req(0x01FF, 16))), values)
        self.sim.udp(write_multi_req(0x01FF, [0, 1, 1, 0, 0, 0, 0, 12, 0, 32768, 50, 0, 0, 1, 3, 1]))

    def test_outside_the_map_is_exception_2(self):
        cases = [
            (read_req(0x0300, 2), 0x83),
            (read_req(0x001E, 4), 0x83),  # runs past the measurement block
            (write_req(0x0008, 1), 0x86),  # read-only
            (write_req(0x0150, 1), 0x86),
            (write_multi_req(0x0210, [1]), 0x90),
            (coils_req(8, [1, 1, 1]), 0x8F),  # coils 0..9 only
        ]
        for frame, fn in cases:
            with self.subTest(frame=frame.hex()):
                self.assertEqual(self.sim.udp(frame), with_crc(bytes([1, fn, 2])))

    def test_wave_pages_have_byte_count_zero_and_follow_the_dac(self):
        # A 2 Vpp 1 kHz sine about 0.5 V at 1 MHz: 1000 samples a period.
        self.sim.udp(write_multi_req(0x0100, [1, 1, (500 - 1000) & 0xFFFF, 1500, 0, 1000, 50, 0, 0, 1]))
        self.sim.udp(write_multi_req(0x01FF, [0, 1, 1, 0, 0, 0, 0, 12, 0, 32768, 0, 0, 0, 1, 3, 1]))
        samples = []
        for k in range(4):
            r = self.sim.udp(read_req(0x2000 + k, 512))
            self.assertEqual(len(r), 1029)
            self.assertEqual(r[2], 0)
            self.assertTrue(crc_ok(r))
            samples += floats_of(r)
        self.assertAlmostEqual(max(samples), 1.5, delta=0.01)
        self.assertAlmostEqual(min(samples), -0.5, delta=0.01)
        # Trigger at 0 % on a rising crossing of 0 V: sample 0 sits on it.
        self.assertAlmostEqual(samples[0], 0.0, delta=0.02)
        self.assertGreater(samples[10], samples[0])
        # 1 kHz at 1 MHz: one period is 1000 samples.
        self.assertAlmostEqual(samples[1000], samples[0], delta=0.02)
        ch2 = floats_of(self.sim.udp(read_req(0x4000, 512)))
        self.assertEqual(len(ch2), 256)
        self.assertEqual(self.sim.udp(read_req(0x2200, 512)), with_crc(b"\x01\x83\x02"))
        self.sim.udp(write_req(0x0109, 0))

    def test_normal_and_single_trigger_wait_for_a_crossing(self):
        # DC 1 V on CH1, trigger on CH1 at 0 V: it never crosses.
        self.sim.udp(write_req(0x0109, 0))
        self.sim.udp(write_req(0x0081, 1000))
        capture_req = write_req(0x021C, 1)
        for mode, level, answered in ((0, 32768, True), (1, 32768, False), (2, 32768, False),
                                      (1, 0, False), (2, 32768 + 1170, True)):
            with self.subTest(mode=mode, level=level):
                # level 32768 + 1170 of the ±14 V range is 0.5 V: the trigger is
                # on CH2's 3.3 V clock then.
                chan = 1 if answered and mode else 0
                self.sim.udp(write_multi_req(0x01FF, [0, 1, 1, 0, 0, 0, 0, 12, 0, level, 50, mode, chan, 1, 3, 1]))
                reply = self.sim.udp(capture_req, timeout=0.3)
                self.assertEqual(reply, capture_req if answered else None)
        self.sim.udp(write_multi_req(0x01FF, [0, 1, 1, 0, 0, 0, 0, 12, 0, 32768, 50, 0, 0, 1, 3, 1]))
        self.sim.udp(write_req(0x0081, 0))

    def test_calibration_guard_restores_defaults(self):
        before = self.sim.udp(read_req(0xC000, 232))
        self.assertEqual(self.sim.udp(write_req(0xBFFF, 1)), write_req(0xBFFF, 1))
        self.sim.udp(write_multi_req(0xC000, [0x4120, 0, 0, 0]))
        self.assertNotEqual(self.sim.udp(read_req(0xC000, 232)), before)
        self.assertEqual(self.sim.udp(write_req(0xBFFF, 0x1234)), write_req(0xBFFF, 0x1234))
        self.assertEqual(self.sim.udp(read_req(0xC000, 232)), before)
        self.assertEqual(self.sim.udp(write_req(0xBFFF, 0x4321)), with_crc(b"\x01\x86\x03"))
        self.sim.udp(write_req(0xBFFF, 0))

    def test_clock_block_runs_from_the_time_written(self):
        self.sim.udp(write_multi_req(0x0180, [2020, 9, 22, 8, 5, 9]))
        got = regs_of(self.sim.udp(read_req(0x0180, 6)))
        self.assertEqual(got[:5], [2020, 9, 22, 8, 5])
        self.assertIn(got[5], (9, 10, 11))

    def test_requests_with_a_bad_crc_or_other_slave_get_no_reply(self):
        bad = bytearray(read_req(0x0008, 24))
        bad[-1] ^= 0xFF
        self.assertIsNone(self.sim.udp(bytes(bad), timeout=0.3))
        self.assertIsNone(self.sim.udp(with_crc(struct.pack(">BBHH", 2, 3, 8, 24)), timeout=0.3))

    def test_pty_cuts_requests_out_of_a_stream(self):
        # Garbage, then two requests in one write, then one in two writes.
        self.pty.send(b"\x55\xAA" + read_req(0x0008, 24) + write_req(0x0081, 700))
        self.assertEqual(self.pty.read(53 + 8)[53:], write_req(0x0081, 700))
        frame = read_req(0x0040, 18)
        self.pty.send(frame[:3])
        self.pty.send(frame[3:])
        r = self.pty.read(41)
        self.assertTrue(crc_ok(r))
        self.assertEqual(r[2], 36)
        # Noise that looks like the start of a 524-byte record: the request
        # behind it is found once the line falls silent.
        self.pty.send(b"\x01\x15\x0c" + write_req(0x0081, 900))
        self.assertEqual(self.pty.read(8), write_req(0x0081, 900))


if __name__ == "__main__":
    main()
