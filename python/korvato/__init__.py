"""The KORVATO instrument from Python, for test rigs and production lines.

    import korvato
    with korvato.connect("udp://127.0.0.1:30010") as inst:
        print(inst.read("CH1_VOLT"))
        cap = inst.capture(rate="1M", samples="16K")
        print(cap.measurements()["CH1"]["frequency_hz"])

Every call runs on the same link, request completions and analysis as the
desktop application and korvato-cli (the native half, korvato._korvato);
nothing of the protocol is written twice. A call that waits on the
instrument lets other Python threads run, and Ctrl-C stops it cleanly.
"""
from __future__ import annotations

import concurrent.futures
import json
import os
import subprocess
import tempfile
from dataclasses import dataclass
from typing import Any, Callable, Iterable, Optional

from ._korvato import (Capture, Error, ExceptionReply, LuaError, TimeoutError,  # noqa: A004
                       TransferError, _cancel_all, _Instrument, _run)

__all__ = ["connect", "search", "fleet", "Instrument", "Capture", "Result", "Fleet", "TargetResult", "Error",
           "TimeoutError", "ExceptionReply", "TransferError", "LuaError"]


def _decode_helper() -> str:
    """korvato-decode: beside the module in a build tree, in libexec once installed."""
    here = os.path.dirname(os.path.abspath(__file__))
    prefix = os.path.normpath(os.path.join(here, "..", "..", "..", ".."))  # <prefix>/lib/python3/dist-packages/korvato
    for path in (os.environ.get("KORVATO_DECODE"), os.path.join(here, "korvato-decode"),
                 os.path.join(prefix, "libexec", "korvato", "korvato-decode")):
        if path and os.access(path, os.X_OK):
            return path
    raise Error("korvato-decode, the decoders' helper, is not installed beside the module")


def _decode(self: Capture, spec: str) -> list[dict]:
    """The annotations of a protocol decoder over the captured channels
    ("uart:ch=1:baud=115200", "i2c:scl=1:sda=2", …), as korvato-cli capture
    --decode lists them: decoder, row, start_s, end_s, text, value."""
    with tempfile.TemporaryDirectory(prefix="korvato-decode-") as d:
        path = os.path.join(d, "capture.sr")
        self.save(path)
        r = subprocess.run([_decode_helper(), path, str(self._rate_index), spec], capture_output=True, text=True)
    if r.returncode == 2:
        raise ValueError(r.stderr.strip())
    if r.returncode != 0:
        raise Error(r.stderr.strip() or f"korvato-decode ended with {r.returncode}")
    return json.loads(r.stdout)


Capture.decode = _decode


class Result:
    """What a command confirmed: the fields of its result (``result.bytes``,
    ``result["entries"]``), the job's ``log`` and the ``lines`` it printed."""

    def __init__(self, document: dict, log: list[str], lines: list[str]):
        self.document = document
        self.log = log
        self.lines = lines

    def __getattr__(self, name: str) -> Any:
        try:
            return self.__dict__["document"][name]
        except KeyError:
            raise AttributeError(name) from None

    def __getitem__(self, key: str) -> Any:
        return self.document[key]

    def __contains__(self, key: str) -> bool:
        return key in self.document

    def __repr__(self) -> str:
        return f"korvato.Result({self.document!r})"


def _seconds_ms(seconds: float) -> str:
    return str(max(0, int(round(seconds * 1000))))


class Instrument(_Instrument):
    """One instrument, its link open until close() (or the end of a with)."""

    def __enter__(self) -> "Instrument":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def _result(self, args: list[str], transfer: bool = False) -> Result:
        return Result(*self._command(args, transfer))

    def measure(self) -> dict:
        """The live readings: channel voltages, load, target supply, NTC, GPIO, raw ADC values."""
        return self._command(["measure"])[0]

    #: The local UDP port the instrument's Lua prints come to.
    print_port: int = 777

    def lua(self, code: Optional[str] = None, *, file: Optional[str] = None, timeout: float = 10.0,
            listen: Optional[int] = None, store: bool = False) -> list[str]:
        """Runs a Lua command line (or a file) and returns the lines it printed
        once its end was seen. LuaError when the run ended in an error,
        TimeoutError when its end did not come within `timeout` seconds
        without a print."""
        if (code is None) == (file is None):
            raise ValueError("give the Lua code or file=, one of them")
        args = ["lua"] + ([code] if code is not None else ["--file", os.fspath(file)])
        args += ["--listen", str(listen or self.print_port), "--idle", _seconds_ms(timeout)]
        if store:
            args.append("--store")
        return self._result(args).document.get("lines", [])

    def upload(self, path: str | os.PathLike, *, root: Optional[str | os.PathLike] = None,
               dry_run: bool = False) -> Result:
        """Copies a folder or file into 0:/KORVATO (``root`` stands for it);
        the result's ``entries`` say what became of each. TransferError names
        the entries that failed."""
        args = ["upload", os.fspath(path)] + (["--root", os.fspath(root)] if root is not None else [])
        return self._result(args + (["--dry-run"] if dry_run else []), transfer=True)

    def readback(self, address: int, size: int) -> bytes:
        """`size` bytes (whole kB) of target memory from `address`."""
        with tempfile.TemporaryDirectory(prefix="korvato-readback-") as d:
            out = os.path.join(d, "memory.bin")
            self._result(["readback", hex(address), str(size), "--out", out], transfer=True)
            with open(out, "rb") as f:
                return f.read()

    def upgrade(self, path: str | os.PathLike, *, in_boot: bool = False) -> Result:
        """The firmware upgrade over the serial port with an image (.bin, .hex …)."""
        return self._result(["upgrade", os.fspath(path)] + (["--in-boot"] if in_boot else []), transfer=True)

    def job(self, config: str | os.PathLike, out: str | os.PathLike, *, name: Optional[str] = None,
            root: Optional[str | os.PathLike] = None) -> Result:
        """Generates the job of an ini file into `out` and uploads it."""
        args = ["job", "--config", os.fspath(config), "--out", os.fspath(out)]
        if name is not None:
            args += ["--name", name]
        if root is not None:
            args += ["--root", os.fspath(root)]
        return self._result(args, transfer=True)

    def __repr__(self) -> str:
        return f"<korvato.Instrument {self.target}{' closed' if self.closed else ''}>"


def connect(target: str, *, timeout: float = 1.0, trace: bool = False, print_port: int = 777) -> Instrument:
    """``"udp://127.0.0.1:30010"`` or ``"serial:///dev/ttyACM0?baud=2000000"``;
    `timeout` is the wait for each reply in seconds, `trace` prints every frame
    on stderr, `print_port` is where Lua prints arrive."""
    inst = Instrument(target, timeout, trace)
    inst.print_port = print_port
    return inst


def search(*, broadcast: str = "255.255.255.255", port: int = 30010, timeout: float = 1.0) -> list[dict]:
    """The instruments that answer a search: MAC, IP, port, versions of each."""
    try:
        return _run(f":{port}", broadcast, timeout, ["search"])[0].get("instruments", [])
    except Error as e:
        if "no instrument answered" in str(e):
            return []
        raise


@dataclass
class TargetResult:
    """One target of a fleet call: its value, or the error that ended it."""
    target: str
    ok: bool
    value: Any = None
    error: Optional[BaseException] = None
    seconds: float = 0.0


@dataclass
class Fleet:
    """Many instruments at once, each on a link of its own: any Instrument
    method called on the fleet runs on every target, `parallel` at a time,
    and gives a TargetResult per target (a failure never stops the others)."""
    targets: list[str]
    parallel: int = 0
    timeout: float = 1.0

    def run(self, fn: Callable[[Instrument], Any]) -> list[TargetResult]:
        """``fn(instrument)`` on every target."""
        import time

        def one(target: str) -> TargetResult:
            start = time.monotonic()
            try:
                with connect(target, timeout=self.timeout) as inst:
                    return TargetResult(target, True, fn(inst), None, time.monotonic() - start)
            except Exception as e:  # each target's own failure is its result
                return TargetResult(target, False, None, e, time.monotonic() - start)

        workers = min(self.parallel or len(self.targets), 32) or 1
        with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
            futures = [pool.submit(one, t) for t in self.targets]
            try:
                return [f.result() for f in futures]
            except BaseException:
                # Ctrl-C: the running requests stop, the waiting ones never start.
                for f in futures:
                    f.cancel()
                _cancel_all(True)
                try:
                    concurrent.futures.wait(futures)
                finally:
                    _cancel_all(False)
                raise

    def __getattr__(self, name: str) -> Callable[..., list[TargetResult]]:
        method = getattr(Instrument, name, None)
        if name.startswith("_") or not callable(method):
            raise AttributeError(name)
        return lambda *args, **kwargs: self.run(lambda inst: method(inst, *args, **kwargs))


def fleet(targets: Iterable[str], *, parallel: int = 0, timeout: float = 1.0) -> Fleet:
    """``korvato.fleet(["udp://127.0.0.2:30010", …], parallel=8).read("CH1_VOLT")``."""
    targets = list(targets)
    if not targets:
        raise ValueError("a fleet names at least one target")
    if parallel < 0:
        raise ValueError("parallel: 1 or more links at once (0: all)")
    return Fleet(targets, parallel, timeout)
