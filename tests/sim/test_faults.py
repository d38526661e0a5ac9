"""Fault injection (by pattern, by rate with a seed, at run time), wire
pacing, and a clean shutdown."""
import os
import select
import signal
import tempfile
import time
import unittest

from simharness import RawPty, Sim, crc_ok, main, read_req

MEAS = read_req(0x0008, 24)


def answered(sim, n):
    """Sends n reads, each of a different length (1, 2, ... registers) so a
    late reply still tells which request it answers; then sees which came."""
    got = set()
    for i in range(1, n + 1):
        sim.sock.sendto(read_req(0x0008, i), ("127.0.0.1", sim.port))
        time.sleep(0.005)
    while True:
        r, _, _ = select.select([sim.sock], [], [], 0.3)
        if not r:
            break
        reply = sim.sock.recv(65536)
        got.add(reply[2] // 2)
    return [i in got for i in range(1, n + 1)]


class Faults(unittest.TestCase):
    def run_sim(self, *args, **kw):
        sim = Sim(*args, **kw)
        self.addCleanup(sim.stop)
        return sim

    def test_drop_nth_drops_exactly_those_requests(self):
        sim = self.run_sim("--drop-nth", "2,4-5", pty=False)
        self.assertEqual(answered(sim, 6), [True, False, True, False, False, True])

    def test_drop_rate_repeats_with_its_seed(self):
        runs = []
        for seed in ("7", "7", "8"):
            sim = Sim("--drop-rate", "0.5", "--seed", seed, pty=False)
            try:
                runs.append(answered(sim, 16))
            finally:
                sim.stop()
        self.assertEqual(runs[0], runs[1])
        self.assertNotEqual(runs[0], runs[2])
        self.assertIn(True, runs[0])
        self.assertIn(False, runs[0])

    def test_corrupted_replies_fail_their_crc(self):
        sim = self.run_sim("--corrupt-rate", "1", pty=False)
        for _ in range(5):
            r = sim.udp(MEAS)
            self.assertEqual(len(r), 53)
            self.assertFalse(crc_ok(r))

    def test_delay_holds_the_reply_back(self):
        sim = self.run_sim("--delay-ms", "300", pty=False)
        t = time.monotonic()
        self.assertIsNotNone(sim.udp(MEAS))
        self.assertGreaterEqual(time.monotonic() - t, 0.25)

    def test_split_reply_comes_in_pieces(self):
        sim = self.run_sim("--split")
        grams = sim.udp_all(MEAS, total=53)
        self.assertGreaterEqual(len(grams), 2)
        whole = b"".join(grams)
        self.assertEqual(len(whole), 53)
        self.assertTrue(crc_ok(whole))
        pty = RawPty(sim.pty_path)
        try:
            pty.send(MEAS)
            self.assertTrue(crc_ok(pty.read(53)))
        finally:
            pty.close()

    def test_merge_holds_a_reply_until_the_next(self):
        sim = self.run_sim("--merge", pty=False)
        self.assertEqual(sim.udp_all(MEAS, wait=0.3), [])
        grams = sim.udp_all(read_req(0x0040, 18), count=1)
        self.assertEqual(len(grams), 1)
        self.assertEqual(len(grams[0]), 53 + 41)
        self.assertTrue(crc_ok(grams[0][:53]))
        self.assertTrue(crc_ok(grams[0][53:]))

    def test_live_instrument_falls_silent_and_comes_back(self):
        sim = self.run_sim(pty=False, control=True)
        self.assertEqual(answered(sim, 1), [True])
        self.assertEqual(sim.control("silent on"), "ok")
        self.assertEqual(answered(sim, 2), [False, False])
        self.assertEqual(sim.control("silent off"), "ok")
        self.assertEqual(answered(sim, 1), [True])
        self.assertTrue(sim.control("drop-rate 2").startswith("error"))
        self.assertEqual(sim.control("drop-nth 6"), "ok")  # request numbers go on counting
        self.assertEqual(answered(sim, 2), [True, False])
        # The same by signal.
        sim.proc.send_signal(signal.SIGUSR1)
        time.sleep(0.1)
        self.assertEqual(answered(sim, 1), [False])
        sim.proc.send_signal(signal.SIGUSR2)
        time.sleep(0.1)
        self.assertEqual(answered(sim, 1), [True])

    def test_wire_pacing_takes_ten_bits_a_byte(self):
        sim = self.run_sim("--baud", "100000", pty=False)
        t = time.monotonic()
        r = sim.udp(read_req(0x2000, 512))
        self.assertEqual(len(r), 1029)
        self.assertGreaterEqual(time.monotonic() - t, 0.09)  # 1029 bytes x 10 bits at 100 kBd

    def test_wire_log_stamps_each_pty_read_and_paced_write(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        log = os.path.join(tmp.name, "wire.log")
        sim = Sim("--baud", "100000", "--wire-log", log, udp=False)
        pty = RawPty(sim.pty_path)
        try:
            for count in (24, 512):
                pty.send(read_req(0x0008 if count == 24 else 0x2000, count))
                self.assertEqual(len(pty.read(5 + 2 * count)), 5 + 2 * count)
        finally:
            pty.close()
            sim.stop()  # the log is complete once the simulator has ended
        with open(log) as f:
            lines = [l.split() for l in f]
        reads = [l for l in lines if l[0] == "r"]
        writes = [l for l in lines if l[0] == "w"]
        self.assertEqual(sum(int(r[2]) for r in reads), 16)
        # A long reply leaves in pieces (head, then tail), all stamped with
        # its request; no piece before its own last byte was due.
        replies = {}
        for w in writes:
            at, n, due, asked = int(w[1]), int(w[2]), int(w[3]), int(w[4])
            replies[asked] = replies.get(asked, 0) + n
            self.assertGreaterEqual(due - asked, replies[asked] * 10 * 10**9 // 100000)  # 10 bits a byte
            self.assertGreaterEqual(at, due)
        self.assertEqual(list(replies.values()), [53, 1029])
        self.assertGreater(len(writes), 2)


class Shutdown(unittest.TestCase):
    def test_sigint_ends_cleanly_and_removes_what_it_made(self):
        sim = Sim("--verbose")
        try:
            self.assertIsNotNone(sim.udp(MEAS))
            fs, link = sim.fs, sim.pty_path
            self.assertTrue(os.path.isdir(fs))
            self.assertTrue(os.path.islink(link))
            sim.proc.send_signal(signal.SIGINT)
            self.assertEqual(sim.proc.wait(5), 0)
            self.assertFalse(os.path.exists(fs))
            self.assertFalse(os.path.lexists(link))
            log = sim.proc.stderr.read().decode()
            sim.proc.stderr = open(os.devnull, "rb")
            self.assertRegex(log, r"#1 udp 127\.0\.0\.1:\d+ fn=0x03 start=0x0008 n=24 -> 1 replies, 53 bytes")
        finally:
            sim.stop()


if __name__ == "__main__":
    main()
