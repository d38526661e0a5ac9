"""The Debian package as a user gets it: scripts/package builds it from this
build, it is unpacked into a scratch root, and the unpacked programs run from
there with HOME in a scratch folder. The desktop files go through Debian's
validators, the package through Lintian."""
import os
import re
import select
import signal
import subprocess
import tempfile
import time
import unittest

TOP = os.environ["KORVATO_TOP"]
BUILD = os.environ["KORVATO_BUILD"]
VERSION = os.environ["KORVATO_VERSION"]
APP_ID = "com.korvato.KorvatoApp"


def run(args, timeout=120, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=timeout, **kw)


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="korvato-package-")
        out = os.path.join(cls.tmp.name, "out")
        made = run([os.path.join(TOP, "scripts/package"), "--from-build", BUILD, "--out", out], timeout=300)
        if made.returncode != 0:
            raise AssertionError("scripts/package failed:\n" + made.stdout + made.stderr)
        cls.deb = made.stdout.strip().splitlines()[-1]
        cls.root = os.path.join(cls.tmp.name, "root")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)
        cls.usr = os.path.join(cls.root, "usr")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def bin(self, name):
        return os.path.join(self.usr, "bin", name)

    def home_env(self, name):
        """A user with an empty home: no XDG variables but the runtime folder."""
        home = os.path.join(self.tmp.name, name)
        runtime = os.path.join(home, "run")
        os.makedirs(runtime, mode=0o700)
        env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        env.update(HOME=home, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="offscreen")
        return env, os.path.join(home, ".local/share/korvato")

    def test_control_fields_and_name(self):
        arch = run(["dpkg", "--print-architecture"]).stdout.strip()
        self.assertEqual(os.path.basename(self.deb), f"korvato-app_{VERSION}_{arch}.deb")

        def field(f):
            return run(["dpkg-deb", "-f", self.deb, f]).stdout.strip()

        self.assertEqual(field("Package"), "korvato-app")
        self.assertEqual(field("Version"), VERSION)
        depends = field("Depends")
        for lib in ("libqt6widgets6", "libqt6serialport6", "liblua5.3-0", "qt6-qpa-plugins", "libcap2-bin"):
            self.assertIn(lib, depends)
        for recommended in ("fonts-noto-cjk", "qt6-translations-l10n"):
            self.assertIn(recommended, field("Recommends"))
        # The capability goes to the print relay alone.
        postinst = run(["dpkg-deb", "-I", self.deb, "postinst"]).stdout
        self.assertIn("setcap cap_net_bind_service=ep /usr/libexec/korvato/korvato-print-relay;", postinst)
        self.assertEqual(postinst.count("setcap "), 1)

    def test_layout(self):
        share = os.path.join(self.usr, "share")
        expected = [
            "bin/korvato-app", "bin/korvato-cli", "bin/korvato-sim",
            f"share/applications/{APP_ID}.desktop",
            f"share/metainfo/{APP_ID}.metainfo.xml",
            f"share/icons/hicolor/scalable/apps/{APP_ID}.svg",
            "share/man/man1/korvato-app.1.gz", "share/man/man1/korvato-cli.1.gz", "share/man/man1/korvato-sim.1.gz",
            "share/doc/korvato-app/copyright", "share/doc/korvato-app/changelog.gz", "share/doc/korvato-app/README.md",
            "libexec/korvato/korvato-print-relay",
            "lib/python3/dist-packages/korvato/__init__.py", "lib/python3/dist-packages/korvato/__init__.pyi",
            "lib/python3/dist-packages/korvato/pytest.py", "libexec/korvato/korvato-decode",
            "share/doc/korvato-app/python.md",
        ] + [f"share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in (16, 24, 32, 48, 64, 128, 256)]
        for rel in expected:
            self.assertTrue(os.path.isfile(os.path.join(self.usr, rel)), rel)
        for prog in ("korvato-app", "korvato-cli", "korvato-sim"):
            self.assertTrue(os.access(self.bin(prog), os.X_OK), prog)
        # Every image the build made, where the device files name them.
        built = sorted(f for f in os.listdir(os.path.join(BUILD, "flashalgo")) if f.endswith(".FLM"))
        self.assertGreater(len(built), 0)
        self.assertEqual(sorted(os.listdir(os.path.join(share, "korvato/Programmer/Algo"))), built)
        # Each PNG is the size its folder says.
        for n in (16, 256):
            with open(os.path.join(share, f"icons/hicolor/{n}x{n}/apps/{APP_ID}.png"), "rb") as f:
                head = f.read(24)
            self.assertEqual((int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")), (n, n))
        man = run(["man", "-l", "-P", "cat", os.path.join(share, "man/man1/korvato-app.1.gz")],
                  env=dict(os.environ, MANWIDTH="100")).stdout
        self.assertIn("--config-dir", man)
        self.assertIn("~/.local/share/korvato", man)
        man = run(["man", "-l", "-P", "cat", os.path.join(share, "man/man1/korvato-cli.1.gz")],
                  env=dict(os.environ, MANWIDTH="100")).stdout
        self.assertIn("EXIT STATUS", man)
        self.assertIn("its end was not seen", man)

    def test_versions_and_help(self):
        for prog in ("korvato-app", "korvato-cli", "korvato-sim"):
            # No window system is needed to ask.
            env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
            r = run([self.bin(prog), "--version"], env=env)
            self.assertEqual((r.returncode, r.stdout.strip()), (0, f"{prog} {VERSION}"), r.stderr)
        r = run([self.bin("korvato-cli"), "--help"])
        self.assertEqual(r.returncode, 0)
        self.assertIn("SUBCOMMAND", r.stdout)

    def test_first_start_seeds_the_user_folder_and_keeps_changes(self):
        env, folder = self.home_env("home-seed")
        r = run([self.bin("korvato-app"), "--quit-after-first-paint"], env=env)
        self.assertEqual(r.returncode, 0, r.stderr)
        shipped = os.path.join(self.usr, "share/korvato")
        for dirpath, _, files in os.walk(shipped):
            for f in files:
                rel = os.path.relpath(os.path.join(dirpath, f), shipped)
                with open(os.path.join(shipped, rel), "rb") as a, open(os.path.join(folder, rel), "rb") as b:
                    self.assertEqual(a.read(), b.read(), rel)
        self.assertTrue(os.path.isfile(os.path.join(folder, ".seeded")))

        changed = os.path.join(folder, "Programmer/Algo", sorted(os.listdir(os.path.join(folder, "Programmer/Algo")))[0])
        with open(changed, "wb") as f:
            f.write(b"the user's own image")
        r = run([self.bin("korvato-app"), "--quit-after-first-paint"], env=env)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(changed, "rb") as f:
            self.assertEqual(f.read(), b"the user's own image")

    def test_one_window_per_folder_and_sigterm(self):
        env, folder = self.home_env("home-twice")
        # Settings that keep every address on loopback while the window is open.
        os.makedirs(folder)
        with open(os.path.join(folder, "app.ini"), "w") as f:
            f.write("[Main]\r\nCommInterface=2\r\nIPAddr=127.0.0.1\r\nBroadcastAddr=127.0.0.1\r\n")
        first = subprocess.Popen([self.bin("korvato-app")], env=env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        try:
            lock = os.path.join(folder, ".korvato-app.lock")
            deadline = time.monotonic() + 60
            while not os.path.exists(lock) and time.monotonic() < deadline and first.poll() is None:
                time.sleep(0.05)
            self.assertTrue(os.path.exists(lock), "the first start never claimed its folder")
            # The first answers from its own thread, even while it still builds
            # its windows; the time-out only covers a loaded machine's start.
            second = run([self.bin("korvato-app")], env=env, timeout=90)
            self.assertEqual(second.returncode, 0, second.stderr)
            self.assertIn("already running with the application folder " + folder, second.stderr)
            self.assertIsNone(first.poll(), "the first window must stay")
            first.send_signal(signal.SIGTERM)
            # Held back until its handlers are in place, the signal takes the
            # close path however far the start has come.
            self.assertEqual(first.wait(timeout=90), 0)
        finally:
            if first.poll() is None:
                first.kill()
                first.wait()

    def test_python_module_imports_from_the_package(self):
        site = os.path.join(self.usr, "lib/python3/dist-packages")
        r = run(["/usr/bin/python3", "-c", "import korvato, korvato.pytest; print(korvato.__file__)"],
                env=dict(os.environ, PYTHONPATH=site), cwd=self.tmp.name)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(r.stdout.strip().startswith(site), r.stdout)

    def test_cli_reads_a_register_from_the_sim(self):
        sim = subprocess.Popen([self.bin("korvato-sim"), "--udp", "127.0.0.1:0"], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
        try:
            port, lines, deadline = None, [], time.monotonic() + 20
            while time.monotonic() < deadline:
                if not select.select([sim.stdout], [], [], 0.5)[0]:
                    continue
                line = sim.stdout.readline()
                if not line:
                    break
                lines.append(line)
                m = re.match(r"korvato-sim: udp 127\.0\.0\.1:(\d+)", line)
                if m:
                    port = m.group(1)
                if line.startswith("korvato-sim: ready"):
                    break
            self.assertIsNotNone(port, "".join(lines))
            r = run([self.bin("korvato-cli"), "--udp", f"127.0.0.1:{port}", "--json", "read", "0x0208", "3"])
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertIn('"ok":true', r.stdout)
            self.assertIn('"start":520', r.stdout)
        finally:
            sim.terminate()
            sim.communicate(timeout=10)

    def test_serial_port_without_permission_names_dialout(self):
        port = os.path.join(self.tmp.name, "ttyACM-denied")
        with open(port, "w"):
            pass
        os.chmod(port, 0o600)
        cmd = [self.bin("korvato-cli"), "--serial", port, "read", "DAC_VOLT_MV"]
        env = dict(os.environ, HOME=self.tmp.name)
        if os.geteuid() == 0:  # root opens anything: ask as nobody
            for d in (self.tmp.name, self.root, self.usr, os.path.dirname(self.bin("korvato-cli"))):
                os.chmod(d, 0o755)
            cmd = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + cmd
        else:
            os.chmod(port, 0)
        r = run(cmd, env=env)
        self.assertNotEqual(r.returncode, 0)
        self.assertIn("dialout", r.stderr)
        self.assertIn("sudo usermod -aG dialout $USER", r.stderr)

    def test_command_line_habits(self):
        no_display = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        for prog in ("korvato-app", "korvato-cli", "korvato-sim"):
            r = run([self.bin(prog), "-V"], env=no_display)
            self.assertEqual((r.returncode, r.stdout.strip()), (0, f"{prog} {VERSION}"), r.stderr)
            # Not a terminal: 80 columns, as the peers keep.
            for args in (["--help"], ["-h"]) + ((["capture", "--help"], ["read", "--help"]) if prog == "korvato-cli" else ()):
                r = run([self.bin(prog)] + list(args), env=no_display)
                self.assertEqual(r.returncode, 0, r.stderr)
                widest = max(len(line) for line in r.stdout.splitlines())
                self.assertLessEqual(widest, 80, f"{prog} {args}:\n{r.stdout}")
        r = run([self.bin("korvato-cli"), "frobnicate"])
        self.assertEqual(r.returncode, 2)
        self.assertIn("unknown subcommand frobnicate", r.stderr)
        # Without a display a wrong option is said and ends with 2, not an abort.
        r = run([self.bin("korvato-app"), "--bogus"], env=no_display)
        self.assertEqual(r.returncode, 2, r.stderr)
        self.assertIn("bogus", r.stderr)

    def test_man_pages_have_their_sections(self):
        common = ["NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "ENVIRONMENT", "EXAMPLES", "SEE ALSO"]
        wanted = {
            "korvato-cli": common + ["OPTIONS", "SUBCOMMANDS", "FILES"],
            "korvato-app": common + ["OPTIONS", "FILES"],
            "korvato-sim": common + ["OPTIONS"],
        }
        for prog, sections in wanted.items():
            page = os.path.join(self.usr, f"share/man/man1/{prog}.1.gz")
            text = run(["man", "-l", "-P", "cat", page], env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")).stdout
            found = set(re.findall(r"(?m)^([A-Z][A-Z ]+)$", text))
            for s in sections:
                self.assertIn(s, found, prog)
            # A character lost to a non-UTF-8 locale shows as "?"; the one
            # question the pages ask is no such loss.
            self.assertNotIn("?", text.replace("reachable?", "reachable"), prog)
            self.assertIn("sigrok-cli(1)", text, prog)
        cli = run(["man", "-l", "-P", "cat", os.path.join(self.usr, "share/man/man1/korvato-cli.1.gz")],
                  env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")).stdout
        for part in ("capture --rate 1M", "0 … 9", "--out", "CH1_VOLT", "job --config", "dialout",
                     "korvato-print-relay", "   capture\n", "   readback\n"):
            self.assertIn(part, cli)

    def test_desktop_entry_and_appstream_validate(self):
        desktop = os.path.join(self.usr, f"share/applications/{APP_ID}.desktop")
        r = run(["desktop-file-validate", desktop])
        self.assertEqual((r.returncode, r.stdout + r.stderr), (0, ""))
        r = run(["appstreamcli", "validate", "--no-net", os.path.join(self.usr, f"share/metainfo/{APP_ID}.metainfo.xml")])
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_lintian_reports_no_error(self):
        r = run(["lintian", "--fail-on", "error", "--display-info", self.deb], timeout=300)
        print(r.stdout, end="")
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertNotRegex(r.stdout, r"(?m)^E: ")


if __name__ == "__main__":
    unittest.main()
