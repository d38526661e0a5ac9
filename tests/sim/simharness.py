"""Starts korvato-sim as a process and talks to it with frames built here,
independently of the C++ frame code: CRC, layouts and cutting are our own."""
import os
import select
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import time
import unittest

SIM = os.environ.get("KORVATO_SIM", "")


def crc16(data: bytes) -> int:
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def with_crc(body: bytes) -> bytes:
    return body + struct.pack("<H", crc16(body))


def crc_ok(frame: bytes) -> bool:
    return len(frame) >= 4 and crc16(frame) == 0


def read_req(start, count):
    return with_crc(struct.pack(">BBHH", 1, 3, start, count))


def write_req(reg, value):
    return with_crc(struct.pack(">BBHH", 1, 6, reg, value))


def write_multi_req(start, values):
    return with_crc(struct.pack(">BBHHB", 1, 0x10, start, len(values), (2 * len(values)) & 0xFF)
                    + b"".join(struct.pack(">H", v) for v in values))


def block_req(kind, total, offset, data):
    return with_crc(struct.pack(">BBHIII", 1, 0x64, kind, total, offset, len(data)) + data)


def lua_req(text: bytes):
    return with_crc(struct.pack(">BBH", 1, 0x65, len(text)) + text + b"\x00")


def memread_req(address, length):
    return with_crc(struct.pack(">BBHII", 1, 0x66, 0, address, length))


def record_req(record, length, payload):
    return with_crc(struct.pack(">BBBBHHH", 1, 0x15, 0x0C, 6, 1, record, length) + payload.ljust(512, b"\xff"))


def regs_of(reply):
    """Register values of a 0x03 reply (whatever its byte-count field says)."""
    data = reply[3:-2]
    return list(struct.unpack(">%dH" % (len(data) // 2), data))


def floats_of(reply):
    data = reply[3:-2]
    return list(struct.unpack(">%df" % (len(data) // 4), data))


class Sim:
    """One simulator process on a free UDP port and (optionally) a temp pty."""

    def __init__(self, *args, pty=True, udp=True, control=False):
        self.tmp = tempfile.mkdtemp(prefix="korvato-simtest-")
        self.pty_path = os.path.join(self.tmp, "tty") if pty else None
        self.control_path = os.path.join(self.tmp, "ctl") if control else None
        cmd = [SIM]
        cmd += ["--udp", "127.0.0.1:0"] if udp else ["--no-udp"]
        if pty:
            cmd += ["--pty", self.pty_path]
        if control:
            cmd += ["--control", self.control_path]
        cmd += list(args)
        self.proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.port = None
        self.fs = None
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            line = self.proc.stdout.readline().decode()
            if not line:
                raise RuntimeError("simulator ended: " + self.proc.stderr.read().decode())
            if line.startswith("korvato-sim: udp "):
                self.port = int(line.rsplit(":", 1)[1])
            elif line.startswith("korvato-sim: fs "):
                self.fs = line.split(" ", 2)[2].strip()
            elif line.startswith("korvato-sim: ready"):
                break
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.settimeout(2)

    def udp(self, frame, timeout=10.0):
        """Sends one datagram, returns the first reply datagram (or None)."""
        return self.udp_to("127.0.0.1", frame, timeout)

    def udp_to(self, host, frame, timeout=10.0):
        """`udp` to the instrument at `host` (several run at 127.0.0.1, .2 …)."""
        self.sock.settimeout(timeout)
        self.sock.sendto(frame, (host, self.port))
        try:
            return self.sock.recv(65536)
        except socket.timeout:
            return None

    def udp_all(self, frame, count=None, total=None, wait=2.0):
        """Sends one datagram and gathers reply datagrams: until `count` of
        them or `total` bytes have come, else for `wait` seconds (give a short
        wait where no reply is expected)."""
        self.sock.sendto(frame, ("127.0.0.1", self.port))
        out = []
        end = time.monotonic() + wait
        while (count is None or len(out) < count) and (total is None or sum(map(len, out)) < total):
            left = end - time.monotonic()
            if left <= 0:
                break
            r, _, _ = select.select([self.sock], [], [], left)
            if r:
                out.append(self.sock.recv(65536))
        return out

    def control(self, command):
        s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        me = os.path.join(self.tmp, "ctl-client-%d" % time.monotonic_ns())
        s.bind(me)
        s.settimeout(2)
        try:
            s.sendto(command.encode(), self.control_path)
            return s.recv(1024).decode()
        finally:
            s.close()
            os.unlink(me)

    def stop(self):
        """Ends the simulator; an unclean end (crash, sanitizer report) raises."""
        self.sock.close()
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        err = self.proc.stderr.read().decode(errors="replace")
        self.proc.stdout.close()
        self.proc.stderr.close()
        shutil.rmtree(self.tmp, ignore_errors=True)
        if self.proc.returncode != 0:
            raise RuntimeError("simulator ended with %d: %s" % (self.proc.returncode, err[-2000:]))


class SimTestCase(unittest.TestCase):
    """One simulator for the whole class, started with `sim_args`."""
    sim_args = ()

    @classmethod
    def setUpClass(cls):
        cls.sim = Sim(*cls.sim_args)

    @classmethod
    def tearDownClass(cls):
        cls.sim.stop()


class RawPty:
    """The serial line opened raw, reading whole replies by expected length."""

    def __init__(self, path):
        import termios
        import tty
        self.fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(self.fd)
        termios.tcflush(self.fd, termios.TCIOFLUSH)

    def send(self, frame):
        os.write(self.fd, frame)

    def read(self, n, timeout=10.0):
        out = b""
        end = time.monotonic() + timeout
        while len(out) < n:
            left = end - time.monotonic()
            if left <= 0:
                break
            r, _, _ = select.select([self.fd], [], [], left)
            if r:
                out += os.read(self.fd, n - len(out))
        return out

    def read_for(self, seconds):
        out = b""
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return out
            r, _, _ = select.select([self.fd], [], [], left)
            if r:
                out += os.read(self.fd, 4096)

    def close(self):
        os.close(self.fd)


class PrintListener:
    """A UDP socket standing for the desktop's print port."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 0))
        self.port = self.sock.getsockname()[1]

    def gather(self, until: bytes, timeout=20.0):
        out = b""
        end = time.monotonic() + timeout
        while until not in out:
            left = end - time.monotonic()
            if left <= 0:
                break
            r, _, _ = select.select([self.sock], [], [], left)
            if r:
                out += self.sock.recv(65536)
        return out

    def close(self):
        self.sock.close()


def main():
    unittest.main(verbosity=2)
