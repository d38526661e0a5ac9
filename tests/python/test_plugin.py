"""The pytest plugin: --korvato-target points the instrument fixture at an instrument."""
import os
import subprocess
import sys
import textwrap


def test_korvato_target_replaces_the_simulator(korvato_sim, tmp_path):
    (tmp_path / "conftest.py").write_text('pytest_plugins = ["korvato.pytest"]\n')
    (tmp_path / "test_rig.py").write_text(textwrap.dedent(f"""
        def test_rig(instrument):
            assert instrument.target == "127.0.0.1:{korvato_sim.port}"
            assert isinstance(instrument.read("CH1_VOLT"), float)
        """))
    env = dict(os.environ, KORVATO_SIM="/nonexistent")  # no simulator may start
    r = subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", str(tmp_path),
                        "--korvato-target", korvato_sim.target], capture_output=True, text=True, env=env,
                       cwd=tmp_path, timeout=120)
    assert r.returncode == 0, r.stdout + r.stderr
    # Without the option the rig's test starts a simulator of its own.
    r = subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", str(tmp_path)],
                       capture_output=True, text=True, env=env, cwd=tmp_path, timeout=120)
    assert "korvato-sim not found" in r.stdout or r.returncode != 0
