"""Peers the module must not believe: a UDP socket that answers each
request with a well-formed frame that is not its answer."""
import os
import socket
import struct
import sys
import threading

# The frames are built by the simulator tests' own code, not the C++ one.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sim"))
from simharness import with_crc  # noqa: E402


class ForgingPeer:
    """Answers a read with one register fewer than asked and a write with
    another register's echo, each with a good CRC."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.settimeout(0.1)
        self.port = self.sock.getsockname()[1]
        self.requests = 0
        self._stop = False
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def _serve(self):
        while not self._stop:
            try:
                frame, peer = self.sock.recvfrom(4096)
            except socket.timeout:
                continue
            self.requests += 1
            if len(frame) >= 8 and frame[1] == 0x03:
                count = struct.unpack(">H", frame[4:6])[0]
                body = bytes([1, 3, 2 * count - 2]) + b"\x3f\xc0" * max(count - 1, 0)
            elif len(frame) >= 8 and frame[1] == 0x06:
                reg = struct.unpack(">H", frame[2:4])[0]
                body = bytes([1, 6]) + struct.pack(">H", reg ^ 1) + frame[4:6]
            else:
                continue
            self.sock.sendto(with_crc(body), peer)

    def close(self):
        self._stop = True
        self._thread.join()
        self.sock.close()
