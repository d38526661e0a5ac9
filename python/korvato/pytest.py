"""pytest plugin: a rig's tests run against korvato-sim in CI and against the
instrument on the bench with one option.

    # conftest.py
    pytest_plugins = ["korvato.pytest"]

    # test_board.py
    @pytest.mark.korvato_sim(signals={1: "sine:freq=1000:vpp=2"})
    def test_ch1_sees_the_sine(instrument):
        cap = instrument.capture(rate="1M", samples="16K")
        assert abs(cap.measurements()["CH1"]["frequency_hz"] - 1000) < 10

    pytest                                   # each test against its own korvato-sim
    pytest --korvato-target udp://192.0.2.7  # the same tests against an instrument

Fixtures: ``korvato_sim`` (a simulator started on 127.0.0.1 with the signals,
faults and options of the test's ``korvato_sim`` mark), ``instrument`` (a
connected korvato.Instrument: the --korvato-target one, else the
simulator's). Only the simulator this plugin started is ever stopped.
"""
from __future__ import annotations

import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
from typing import Iterable, Mapping, Optional

import pytest

import korvato

_READY_WAIT_S = 30.0


def pytest_addoption(parser: pytest.Parser) -> None:
    group = parser.getgroup("korvato")
    group.addoption("--korvato-target", default=None,
                    help="run the instrument tests against this instrument (udp://HOST[:PORT] or "
                         "serial:///dev/ttyACM0) instead of korvato-sim")
    group.addoption("--korvato-sim", default=None,
                    help="the korvato-sim program (default: $KORVATO_SIM, else korvato-sim on the PATH)")
    group.addoption("--korvato-timeout", default=1.0, type=float, help="wait for each reply in seconds")


def pytest_configure(config: pytest.Config) -> None:
    config.addinivalue_line(
        "markers", "korvato_sim(signals={1: 'sine:freq=1000'}, faults={'drop-rate': 0.1}, args=[...], pty=False): "
                   "how the test's simulated instrument is started")


def free_udp_port() -> int:
    """A UDP port on 127.0.0.1 that nothing held a moment ago."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Sim:
    """A korvato-sim this process started, on 127.0.0.1."""

    def __init__(self, program: str, signals: Mapping[int, str] | None = None,
                 faults: Mapping[str, object] | None = None, args: Iterable[str] = (), pty: bool = False):
        self._dir = tempfile.TemporaryDirectory(prefix="korvato-sim-")
        self.control_path = os.path.join(self._dir.name, "ctl")
        self.print_port = free_udp_port()
        argv = [program, "--udp", "127.0.0.1:0", "--print-port", str(self.print_port),
                "--control", self.control_path]
        if pty:
            argv += ["--pty", os.path.join(self._dir.name, "tty")]
        for ch, spec in (signals or {}).items():
            argv += ["--signal", f"{ch}={spec}"]
        for key, value in (faults or {}).items():
            argv += [f"--{key}"] + ([] if value is True else [str(value)])
        argv += list(args)
        # Its output goes to a file: a pipe nobody reads after the start
        # could fill and stop the simulator.
        self._out_path = os.path.join(self._dir.name, "out")
        with open(self._out_path, "w") as out:
            self.process = subprocess.Popen(argv, stdout=out, stderr=subprocess.DEVNULL)
        self.port = 0
        self.fs_root = ""
        self.pty = ""
        deadline = time.monotonic() + _READY_WAIT_S
        while time.monotonic() < deadline and self.process.poll() is None:
            with open(self._out_path) as f:
                self.output = f.read()
            if "korvato-sim: ready" in self.output:
                break
            time.sleep(0.01)
        for line in self.output.splitlines():
            words = line.split()
            if line.startswith("korvato-sim: udp ") and not self.port:
                self.port = int(words[2].rsplit(":", 1)[1])
            elif line.startswith("korvato-sim: fs ") and not self.fs_root:
                self.fs_root = words[2]
            elif line.startswith("korvato-sim: pty "):
                self.pty = words[2]
        if not self.port:
            self.stop()
            raise RuntimeError("korvato-sim did not come up: " + self.output)

    @property
    def target(self) -> str:
        return f"udp://127.0.0.1:{self.port}"

    @property
    def serial_target(self) -> str:
        """The pty's target, when started with pty=True."""
        return f"serial://{self.pty}"

    def control(self, command: str) -> str:
        """A run-time command ("silent on", "drop-rate 0.1", "@2 silent on"); its answer."""
        me = os.path.join(self._dir.name, f"ctl-{os.getpid()}-{time.monotonic_ns()}")
        with socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM) as s:
            s.bind(me)
            try:
                s.settimeout(5)
                s.sendto(command.encode(), self.control_path)
                return s.recv(256).decode()
            finally:
                os.unlink(me)

    def silent(self, on: bool = True) -> None:
        answer = self.control("silent on" if on else "silent off")
        if answer != "ok":
            raise RuntimeError(f"korvato-sim refused silent: {answer}")

    def stop(self) -> None:
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)  # our own child, by its PID
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._dir.cleanup()

    def __enter__(self) -> "Sim":
        return self

    def __exit__(self, *exc: object) -> None:
        self.stop()


def sim_program(config: pytest.Config) -> Optional[str]:
    return config.getoption("--korvato-sim") or os.environ.get("KORVATO_SIM") or shutil.which("korvato-sim")


@pytest.fixture
def korvato_sim(request: pytest.FixtureRequest):
    """A korvato-sim on 127.0.0.1, started as the test's korvato_sim mark says."""
    program = sim_program(request.config)
    if not program:
        pytest.skip("korvato-sim not found (--korvato-sim, $KORVATO_SIM or the PATH)")
    mark = request.node.get_closest_marker("korvato_sim")
    kwargs = dict(mark.kwargs) if mark else {}
    with Sim(program, **kwargs) as sim:
        yield sim


@pytest.fixture
def instrument(request: pytest.FixtureRequest):
    """A connected instrument: --korvato-target's, else a fresh korvato-sim's."""
    timeout = request.config.getoption("--korvato-timeout")
    target = request.config.getoption("--korvato-target")
    if target:
        with korvato.connect(target, timeout=timeout) as inst:
            yield inst
        return
    sim = request.getfixturevalue("korvato_sim")
    with korvato.connect(sim.target, timeout=timeout, print_port=sim.print_port) as inst:
        yield inst
