"""What Python releases is freed: the process's resident memory stays flat
over a thousand loads of the example arm and over many values that a bundle
module returns alone, and objects still held when the interpreter ends are
freed too, without a leak message."""

import pytest

from conftest import ARM, BUNDLES, resident_kib, run_script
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


def test_a_bundle_module_alone_frees_every_value_it_returns():
    printed = run_script("""
        import sys
        from korvo import korvo_terrain
        assert "korvo.korvo_zan" not in sys.modules
        def resident_kib():
            with open("/proc/self/statm") as statm:
                return int(statm.read().split()[1]) * 4
        terrain = korvo_terrain.Terrain()
        for _ in range(1000):
            terrain.getDynamic("num_elements_x")
        before = resident_kib()
        for _ in range(100000):
            terrain.getDynamic("num_elements_x").asInt()
        print("grown", resident_kib() - before)
    """, with_errors=True)
    assert "memory leak" not in printed
    # One leaked value per call would be several megabytes.
    assert int(printed.split()[-1]) < 512, printed


@pytest.mark.parametrize("holding", [
    # engine objects in a module that outlives the script's own
    "import sys\nsys.modules['held'] = [zan.Assembly('kept'), zan.RigidBody('body'), zan.Simulation()]",
    # a loaded robot and its engine objects, with a bundle module imported first
    f"result = korvo_zan.load_korvo_file(zan.Simulation(), {ARM!r}, {BUNDLES!r})\n"
    "import sys\nsys.modules['held'] = [result, result.assembly(), result.assembly().getRigidBodies(),"
    " result.korvo_object()]",
    "held = [korvo_zan.Any(1.0), korvo_zan.ObjectVector([korvo_zan.Object()]), zan.Group(), zan.Uuid(),\n"
    "        korvo_zan.AnyVector().get_allocator(), korvo_zan.ObjectVector(1).begin()]",
])
def test_a_script_that_ends_holding_objects_prints_no_leak(holding):
    for first in ("korvo_robotics", "korvo_zan", "zan"):
        printed = run_script(f"from korvo import {first}\nfrom korvo import korvo_zan, zan\n" + holding, with_errors=True)
        assert "memory leak" not in printed, (first, printed)
