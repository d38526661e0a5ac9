#!/usr/bin/python3
"""The print relay as an ordinary user (nobody): it binds UDP 777 with the
capability given to its file, keeps no privilege afterwards, hands on each
datagram with its sender, ends with its parent's socket; korvato-cli started
by that user gets the prints of korvato-sim through it. Each case runs in a
network namespace of its own, so port 777 is the test's alone."""
import ctypes
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

RELAY = os.environ["KORVATO_RELAY"]
CLI = os.environ["KORVATO_CLI"]
SIM = os.environ["KORVATO_SIM"]
AS_NOBODY = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--inh-caps=-all"]


def can_run():
    if os.geteuid() != 0:
        return "needs root to give the relay its capability and to become nobody"
    for tool in ("setcap", "setpriv", "unshare", "ip"):
        if not shutil.which(tool):
            return tool + " is missing"
    if subprocess.run(["unshare", "-n", "true"]).returncode != 0:
        return "no network namespaces here"
    return None


def in_own_network():
    """Moves this process into a fresh network namespace with loopback up."""
    if ctypes.CDLL(None, use_errno=True).unshare(0x40000000) != 0:  # CLONE_NEWNET
        raise OSError(ctypes.get_errno(), "unshare")
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)


@unittest.skipIf(can_run(), can_run())
class PrintRelay(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        os.chmod(self.dir, 0o755)
        self.relay = os.path.join(self.dir, "korvato-print-relay")
        shutil.copy(RELAY, self.relay)
        os.chmod(self.relay, 0o755)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def enable(self):
        subprocess.run(["setcap", "cap_net_bind_service=ep", self.relay], check=True)

    def child(self):
        """Runs the test's body in a child in its own network namespace."""
        pid = os.fork()
        if pid == 0:
            code = 1
            try:
                in_own_network()
                code = 0 if self.body() else 1
            except Exception as e:  # the child reports, the parent asserts
                print(e, file=sys.stderr)
            os._exit(code)
        _, status = os.waitpid(pid, 0)
        return os.waitstatus_to_exitcode(status)

    def test_relay_binds_drops_everything_and_passes_datagrams(self):
        self.enable()

        def body():
            ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
            relay = subprocess.Popen(AS_NOBODY + [self.relay, "127.0.0.1", "777"],
                                     close_fds=False,
                                     preexec_fn=lambda: os.dup2(theirs.fileno(), 3))
            theirs.close()
            ours.settimeout(5)
            status = ours.recv(16)
            assert status == bytes([1]) + struct.pack(">I", 777), status
            with open("/proc/%d/status" % relay.pid) as f:
                caps = dict(re.findall(r"^(Cap\w+):\s+(\w+)$", f.read(), re.M))
                uid = open("/proc/%d/status" % relay.pid).read()
            assert all(int(caps[k], 16) == 0 for k in ("CapEff", "CapPrm", "CapInh", "CapAmb")), caps
            assert "\nUid:\t65534\t65534\t65534\t65534\n" in uid, uid
            sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            sender.bind(("127.0.0.1", 0))
            for payload in (b"hi", b"", bytes(range(256)) * 200):
                sender.sendto(payload, ("127.0.0.1", 777))
                m = ours.recv(70000)
                assert m[0] == 3, m[:8]
                assert socket.inet_ntoa(m[1:5]) == "127.0.0.1"
                assert struct.unpack(">H", m[5:7])[0] == sender.getsockname()[1]
                assert m[7:] == payload, len(m)
            ours.close()  # the relay ends with its parent's socket
            assert relay.wait(5) == 0
            return True

        self.body = body
        self.assertEqual(self.child(), 0)

    def test_relay_without_the_capability_says_so(self):
        def body():
            ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
            relay = subprocess.Popen(AS_NOBODY + [self.relay, "127.0.0.1", "777"],
                                     close_fds=False,
                                     preexec_fn=lambda: os.dup2(theirs.fileno(), 3))
            theirs.close()
            ours.settimeout(5)
            status = ours.recv(16)
            assert status[0] == 2 and struct.unpack(">I", status[1:5])[0] == 13, status  # EACCES
            assert relay.wait(5) == 1
            ours.close()
            # Started by hand, without the socket, it only says what it is for.
            r = subprocess.run(AS_NOBODY + [self.relay, "127.0.0.1", "777"], capture_output=True, text=True)
            assert r.returncode == 2 and "fd 3" in r.stderr, r.stderr
            return True

        self.body = body
        self.assertEqual(self.child(), 0)

    def cli_as_nobody(self, sim_port, instruments):
        env = dict(os.environ, KORVATO_PRINT_RELAY=self.relay, HOME=self.dir)
        targets = []
        for i in range(instruments):
            targets += ["--udp", "127.0.0.%d:%d" % (i + 1, sim_port)]
        return subprocess.run(AS_NOBODY + [CLI] + targets + ["lua", 'print("hi from " .. "the sim")'],
                              capture_output=True, text=True, env=env, timeout=60)

    def with_sim(self, check, instruments=1):
        def body():
            sim = subprocess.Popen([SIM, "--udp", "127.0.0.1:0", "--instruments", str(instruments)],
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            try:
                port = None
                for line in sim.stdout:
                    m = re.search(r"udp 127\.0\.0\.1:(\d+)", line)
                    if m:
                        port = int(m.group(1))
                    if "ready" in line:
                        break
                return check(self.cli_as_nobody(port, instruments))
            finally:
                sim.terminate()
                sim.wait(5)
                sim.stdout.close()

        self.body = body
        return self.child()

    def test_cli_of_an_ordinary_user_gets_the_prints(self):
        self.enable()

        def check(r):
            assert r.returncode == 0, r.stderr
            assert "hi from the sim" in r.stdout, r.stdout + r.stderr
            return True

        self.assertEqual(self.with_sim(check), 0)

    def test_a_fleet_of_an_ordinary_user_gets_the_prints_of_each(self):
        self.enable()

        def check(r):
            assert r.returncode == 0, r.stdout + r.stderr
            assert r.stdout.count("hi from the sim") == 2, r.stdout + r.stderr
            return True

        self.assertEqual(self.with_sim(check, instruments=2), 0)

    def test_cli_names_the_one_command_without_the_capability(self):
        def check(r):
            assert r.returncode == 1, r.stdout + r.stderr
            assert "sudo setcap cap_net_bind_service=ep " + self.relay in r.stderr, r.stderr
            return True

        self.assertEqual(self.with_sim(check), 0)


if __name__ == "__main__":
    unittest.main()
