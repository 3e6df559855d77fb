"""The shared type table: results come back as the most derived class it
knows, objects cross between the modules, and the order in which the
modules are imported changes nothing."""

import textwrap

import pytest

from conftest import ARM, BUNDLES, ROBOT_ARM, run_script


# What a script sees of a load, whatever the modules' import order.
FINGERPRINT = f"""
    import sys
    from korvo import zan, korvo_zan
    simulation = zan.Simulation()
    result = korvo_zan.load_korvo_file(simulation, {ARM!r}, {BUNDLES!r})
    simulation.add(result.assembly())
    simulation.add(korvo_zan.InputSignalListener(result.assembly()), 99)
    simulation.stepForward(10)
    print(type(result.assembly()).__name__, type(result.korvo_object()).__name__)
    print([type(c).__name__ for c in result.assembly().getConstraints()])
    print([type(l).__name__ for l in simulation.getEventListeners()])
    signal = korvo_zan.create_object("Physics.Signals.RealInputSignal")
    print(type(signal).__name__, type(korvo_zan.Any(signal).asObject()).__name__)
    print(korvo_zan.Signals.sendInputSignal(signal), [type(s).__name__ for s in korvo_zan.Signals.popInputSignals()])
    print(type(result.korvo_to_zan_mapper().lookupZanRigidBody(result.korvo_object().getObject("crate"))).__name__)
    print("{{:.15f}}".format(result.assembly().getConstraint("Arm.yaw").getAngle()))
    print("swig_runtime_data4" in sys.modules)
"""


def test_import_order_changes_nothing():
    seen = [run_script(first + "\n" + textwrap.dedent(FINGERPRINT))
            for first in ("from korvo import zan", "from korvo import korvo_zan", "import korvo")]
    assert seen[0] == seen[1] == seen[2]
    lines = seen[0].splitlines()
    assert lines[:6] == [
        "Assembly Object",
        "['Hinge', 'Hinge', 'Hinge', 'LockJoint']",
        "['InputSignalListener']",
        "InputSignal InputSignal",
        "True ['InputSignal']",
        "RigidBody",
    ]
    assert float(lines[6]) == pytest.approx(0.1, abs=1e-3) and lines[7] == "True"


def test_the_engine_module_alone_publishes_the_table():
    assert run_script("""
        import sys
        from korvo import zan
        capsule = sys.modules["swig_runtime_data4"].type_pointer_capsule
        print(type(capsule).__name__, "korvo.korvo_zan" in sys.modules)
    """) == "PyCapsule False\n"


def test_a_class_that_a_later_import_brings_is_found_for_objects_seen_before():
    # Each class's lookup is remembered; a module that joins the table
    # afterwards still changes what the same objects come back as.
    assert run_script(f"""
        from korvo import korvo_zan, zan
        korvo_zan.set_log_level("error")
        simulation = zan.Simulation()
        result = korvo_zan.load_korvo_file(simulation, {ROBOT_ARM!r}, {BUNDLES!r})
        simulation.add(result.assembly())
        simulation.add(korvo_zan.OutputSignalListener(result.assembly(), result.korvo_object()), 100)
        simulation.stepForward()
        seen = lambda: (type(result.korvo_object().getObject("arm")).__name__,
                        type(korvo_zan.Signals.getOutputSignals()[-1]).__name__)
        print(*seen())
        from korvo import korvo_robotics
        print(*seen())
    """) == "Object OutputSignal\nRobots_Robot Signals_RobotOutputSignal\n"
