"""Loads released from Python are freed: the process's resident memory stays
flat over a thousand loads of the example arm."""

from conftest import ARM, BUNDLES, resident_kib
from korvo import korvo_zan, zan


def load_step_release():
    simulation = zan.Simulation()
    result = korvo_zan.load_korvo_file(simulation, ARM, BUNDLES)
    simulation.add(result.assembly())
    simulation.add(korvo_zan.InputSignalListener(result.assembly()), 99)
    simulation.add(korvo_zan.OutputSignalListener(result.assembly(), result.korvo_object()), 100)
    simulation.stepForward()
    korvo_zan.Signals.clearOutputSignals()


def test_a_thousand_loads_keep_resident_memory_flat():
    for _ in range(100):  # allocator pools and caches settle first
        load_step_release()
    before = resident_kib()
    for _ in range(900):
        load_step_release()
    grown = resident_kib() - before
    # One leaked load of the arm holds far more than 8 KiB.
    assert grown < 8 * 1024, f"resident memory grew by {grown} KiB over 900 loads"
