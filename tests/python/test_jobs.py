"""Lua runs, transfers, search: the command line's cores, typed results and errors."""
import os

import pytest

import korvato


def test_lua_returns_the_printed_lines(instrument):
    assert instrument.lua("print('a') print(1 + 1)") == ["a", "2"]


def test_lua_error_raises_with_the_lines(instrument):
    with pytest.raises(korvato.LuaError) as e:
        instrument.lua("print('before') error('boom')")
    assert e.value.lines[0] == "before" and "boom" in str(e.value)


def test_lua_end_not_seen_is_a_timeout(instrument):
    from korvato.pytest import free_udp_port
    with pytest.raises(korvato.TimeoutError, match="end was not seen"):
        instrument.lua("print('lost')", listen=free_udp_port(), timeout=0.3)


def memory_byte(a):
    return (a ^ a >> 8 ^ a >> 16 ^ a >> 24) & 0xFF


def test_readback_gives_the_target_memory(instrument):
    data = instrument.readback(0x20000000, 2048)
    assert data == bytes(memory_byte(0x20000000 + i) for i in range(2048))
    with pytest.raises(ValueError, match="kB"):
        instrument.readback(0x20000000, 1000)


def test_upload_sends_a_tree_and_names_failed_entries(korvato_sim, tmp_path):
    tree = tmp_path / "Programmer"
    (tree / "sub").mkdir(parents=True)
    (tree / "sub" / "a.bin").write_bytes(b"\x01" * 3000)
    (tree / "b.txt").write_text("hello")
    with korvato.connect(korvato_sim.target, timeout=5.0) as inst:
        r = inst.upload(tree, root=tmp_path)
        assert r.bytes > 3000 and {e["result"] for e in r.entries} <= {"made", "sent"}
        assert (open(os.path.join(korvato_sim.fs_root, "KORVATO", "Programmer", "sub", "a.bin"), "rb").read()
                == b"\x01" * 3000)
        (tree / "bad\\name.txt").write_text("x")  # no name the instrument can take
        with pytest.raises(korvato.TransferError) as e:
            inst.upload(tree, root=tmp_path)
        bad = [x for x in e.value.entries if x["result"] not in ("made", "sent", "same")]
        assert len(bad) == 1 and "bad" in bad[0]["pc"]


def test_upload_to_a_silent_instrument_times_out(korvato_sim, tmp_path):
    (tmp_path / "f.txt").write_text("x")
    with korvato.connect(korvato_sim.target, timeout=0.3) as inst:
        korvato_sim.silent(True)
        with pytest.raises(korvato.TimeoutError):
            inst.upload(tmp_path / "f.txt", root=tmp_path)


def test_job_is_generated_and_uploaded(korvato_sim, tmp_path):
    fixtures = os.environ["KORVATO_FIXTURES"]
    with korvato.connect(korvato_sim.target) as inst:
        r = inst.job(os.path.join(fixtures, "job.ini"), tmp_path / "Programmer" / "job", root=tmp_path)
    assert r.log and os.listdir(tmp_path / "Programmer" / "job")


def test_search_finds_the_simulator(korvato_sim):
    found = korvato.search(broadcast="127.0.0.1", port=korvato_sim.port)
    assert len(found) == 1 and found[0]["ip"] == "127.0.0.1"
    assert {"mac", "ip"} <= found[0].keys()


@pytest.mark.korvato_sim(pty=True)
def test_upgrade_writes_the_image_through_the_boot_loader(korvato_sim, tmp_path):
    image = bytes((i * 7 + i // 251) & 0xFF for i in range(140000))  # two sectors
    (tmp_path / "fw.bin").write_bytes(image)
    with korvato.connect(korvato_sim.target) as inst:
        with pytest.raises(ValueError, match="serial"):
            inst.upgrade(tmp_path / "fw.bin")
    with korvato.connect(korvato_sim.serial_target, timeout=0.3) as inst:
        r = inst.upgrade(tmp_path / "fw.bin")
        assert r.upgraded == 1 and r.log[-1] == "5.升级成功，已复位"
        korvato_sim.silent(True)
        with pytest.raises(korvato.TransferError, match="upgrade failed"):
            inst.upgrade(tmp_path / "fw.bin")
