"""Many instruments at once: a result per target, a silent one failing alone."""
import pytest

import korvato
from korvato.pytest import Sim, sim_program


@pytest.fixture
def three_sims(request):
    program = sim_program(request.config)
    sims = [Sim(program) for _ in range(3)]
    yield sims
    for s in sims:
        s.stop()


def test_fleet_with_one_silent_target(three_sims):
    three_sims[1].silent(True)
    targets = [s.target for s in three_sims]
    f = korvato.fleet(targets, parallel=2, timeout=0.3)
    results = f.read("CH1_VOLT")
    assert [r.target for r in results] == targets
    assert [r.ok for r in results] == [True, False, True]
    assert all(isinstance(r.value, float) for r in results if r.ok)
    assert isinstance(results[1].error, korvato.TimeoutError)
    assert [r.ok for r in f.measure()] == [True, False, True]


def test_fleet_runs_any_function_and_refuses_bad_arguments(three_sims):
    f = korvato.fleet([s.target for s in three_sims])
    assert [r.value for r in f.run(lambda inst: inst.target)] == [s.target[len("udp://"):] for s in three_sims]
    with pytest.raises(ValueError):
        korvato.fleet([])
    with pytest.raises(AttributeError):
        f.no_such_call()
