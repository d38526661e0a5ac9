"""Captures as numpy arrays, and the analysis and files of the scope page."""
import numpy as np
import pytest

import korvato


@pytest.mark.korvato_sim(signals={1: "sine:freq=1000:vpp=2", 2: "square:freq=5000:duty=25"})
def test_capture_arrays_measurements_and_spectrum(instrument, tmp_path):
    cap = instrument.capture(rate="1M", samples="16K")
    assert cap.sample_rate == 1e6 and cap.samples == len(cap) == 16384
    for ch in (cap.ch1, cap.ch2):
        assert ch.dtype == np.float32 and ch.shape == (16384,)
        assert not ch.flags.writeable  # a view of the capture's own samples
    assert cap.ch1.base is not None
    assert cap.time[1] == pytest.approx(1e-6) and cap.time.shape == cap.ch1.shape
    m = cap.measurements()
    assert m["CH1"]["frequency_hz"] == pytest.approx(1000, rel=0.01)
    assert m["CH1"]["vpp_v"] == pytest.approx(2, rel=0.1)
    assert m["CH2"]["duty_percent"] == pytest.approx(25, abs=2)
    s = cap.spectrum()
    peak = s["frequency_hz"][np.argmax(s["CH1"][1:]) + 1]
    assert peak == pytest.approx(1000, abs=2 * s["frequency_hz"][1])

    # The arrays hold what the CSV of the same capture holds.
    cap.save(str(tmp_path / "cap.csv"))
    table = np.loadtxt(tmp_path / "cap.csv", delimiter=",", skiprows=1)
    assert table.shape == (16384, 3)
    np.testing.assert_allclose(table[:, 0], cap.time, rtol=1e-6, atol=1e-9)
    np.testing.assert_allclose(table[:, 1], cap.ch1, atol=1e-4)
    np.testing.assert_allclose(table[:, 2], cap.ch2, atol=1e-4)
    cap.save(str(tmp_path / "cap.sr"))
    assert (tmp_path / "cap.sr").read_bytes()[:2] == b"PK"


@pytest.mark.korvato_sim(signals={1: "uart:baud=115200:text=Hi"})
def test_decode_reads_the_uart_text(instrument):
    cap = instrument.capture(rate="5M", samples="16K", channels="1")
    assert cap.ch2 is None
    rows = cap.decode("uart:ch=1:baud=115200")
    data = bytes(r["value"] for r in rows if r["value"] is not None and r["row"] in ("rx-data", "rx_data", "data"))
    assert b"Hi" in data, rows[:8]
    with pytest.raises(ValueError, match="nosuch"):
        cap.decode("nosuch:ch=1")


@pytest.mark.parametrize("kwargs", [
    {"rate": "7Q"},
    {"samples": "1K", "depth": "2K"},
    {"channels": "3"},
    {"trigger": "sideways"},
])
def test_bad_capture_settings_send_nothing(instrument, kwargs):
    with pytest.raises(ValueError):
        instrument.capture(**kwargs)


def test_save_refuses_an_unknown_format(instrument, tmp_path):
    cap = instrument.capture(samples="1K")
    with pytest.raises(ValueError, match="extension"):
        cap.save(str(tmp_path / "cap.wav"))


def test_capture_on_a_silent_instrument_times_out(korvato_sim):
    with korvato.connect(korvato_sim.target, timeout=0.3) as inst:
        korvato_sim.silent(True)
        with pytest.raises(korvato.TimeoutError):
            inst.capture(samples="1K")


@pytest.mark.korvato_sim(faults={"drop-rate": 0.05, "seed": 3})
def test_capture_through_a_lossy_link_is_whole(instrument):
    cap = instrument.capture(samples="8K")
    assert cap.samples == 8192 and np.isfinite(cap.ch1).all()
