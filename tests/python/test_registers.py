"""Register access, live readings and the errors of a single request."""
import os
import signal
import subprocess
import sys
import threading
import time

import pytest

import korvato
from peers import ForgingPeer


def test_values_are_typed_by_the_register_table(instrument):
    instrument.write("DAC_VOLT_MV", 1500)
    assert instrument.read("DAC_VOLT_MV") == 1500
    ch1 = instrument.read("CH1_VOLT")
    assert isinstance(ch1, float) and ch1 == pytest.approx(1.5, abs=0.05)
    # A range walks the table: two floats of two words each, then a word.
    both = instrument.read("CH1_VOLT", 4)
    assert len(both) == 2 and all(isinstance(v, float) for v in both)
    assert instrument.read(0x000C, 2) == [pytest.approx(ch1, abs=0.05)]
    words = instrument.read("DAC_VOLT_RAW", 2)
    assert all(isinstance(v, int) for v in words)
    instrument.write("DAC_WAVE_LOW_MV", [100, 2000])  # one block write
    assert instrument.read("DAC_WAVE_LOW_MV", 2) == [100, 2000]


def test_coil_sets_the_gpio_output(instrument):
    instrument.coil("D3", 1)
    assert instrument.read("GPIO_OUT_STATE") & (1 << 3)
    instrument.coil(3, 0)
    assert not instrument.read("GPIO_OUT_STATE") & (1 << 3)


def test_measure_gives_the_live_readings(instrument):
    instrument.write("TVCC_SET_MV", 3300)
    m = instrument.measure()
    assert {"ch1_v", "ch2_v", "load_v", "tvcc_v", "gpio_live", "adc"} <= m.keys()
    assert m["tvcc_v"] == pytest.approx(3.3, abs=0.1)


@pytest.mark.parametrize("call, error", [
    (lambda i: i.read("NO_SUCH_REGISTER"), ValueError),
    (lambda i: i.read("CH1_VOLT", 0), ValueError),
    (lambda i: i.read(0xFFFF, 2), ValueError),
    (lambda i: i.write("DAC_VOLT_MV", 70000), ValueError),
    (lambda i: i.write("DAC_VOLT_MV", 1.5), TypeError),
    (lambda i: i.coil("D12", 1), ValueError),
])
def test_bad_arguments_send_nothing(korvato_sim, call, error):
    with korvato.connect(korvato_sim.target) as inst:
        with pytest.raises(error):
            call(inst)


def test_exception_reply_carries_its_code(instrument):
    with pytest.raises(korvato.ExceptionReply) as e:
        instrument.read(0x7000)
    assert e.value.code == 2 and "refused" in str(e.value)


def test_silent_instrument_times_out_and_the_link_recovers(korvato_sim):
    with korvato.connect(korvato_sim.target, timeout=0.3) as inst:
        korvato_sim.silent(True)
        with pytest.raises(korvato.TimeoutError) as e:
            inst.read("CH1_VOLT")
        assert isinstance(e.value, TimeoutError) and "no reply" in str(e.value)
        korvato_sim.silent(False)
        assert isinstance(inst.read("CH1_VOLT"), float)


def test_forged_replies_are_no_success():
    peer = ForgingPeer()
    try:
        with korvato.connect(f"udp://127.0.0.1:{peer.port}", timeout=0.3) as inst:
            for call in (lambda: inst.read("CH1_VOLT"), lambda: inst.write("DAC_VOLT_MV", 1)):
                with pytest.raises(korvato.TimeoutError):
                    call()
        assert peer.requests >= 2
    finally:
        peer.close()


def test_other_threads_run_while_a_call_waits(korvato_sim):
    ticks = 0
    done = threading.Event()

    def count():
        nonlocal ticks
        while not done.is_set():
            ticks += 1
            time.sleep(0.001)

    korvato_sim.silent(True)
    with korvato.connect(korvato_sim.target, timeout=0.5) as inst:
        t = threading.Thread(target=count)
        t.start()
        with pytest.raises(korvato.TimeoutError):
            inst.read("CH1_VOLT")
        done.set()
        t.join()
    assert ticks > 20


def test_an_instrument_answers_on_the_thread_that_connected_it(instrument):
    errors = []
    t = threading.Thread(target=lambda: errors.append(pytest.raises(korvato.Error, instrument.read, "CH1_VOLT")))
    t.start()
    t.join()
    assert "thread" in str(errors[0].value)


def test_ctrl_c_cancels_the_waiting_request(korvato_sim):
    """SIGINT while a read waits on a silent instrument with a long time-out:
    KeyboardInterrupt, not a time-out, and the process goes on."""
    korvato_sim.silent(True)
    script = (
        "import sys, korvato\n"
        f"inst = korvato.connect({korvato_sim.target!r}, timeout=60)\n"
        "try:\n"
        "    print('waiting', flush=True)\n"
        "    inst.read('CH1_VOLT')\n"
        "except KeyboardInterrupt:\n"
        "    print('interrupted', flush=True)\n"
        "inst.close()\n"
        "print('closed', flush=True)\n")
    p = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, text=True, env=os.environ)
    assert p.stdout.readline().strip() == "waiting"
    time.sleep(0.2)  # into the wait
    p.send_signal(signal.SIGINT)
    out, _ = p.communicate(timeout=50)
    assert out.split() == ["interrupted", "closed"]
    assert p.returncode == 0
