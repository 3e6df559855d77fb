"""Stepping a loaded model from Python: the same motion as from C++, step
listeners written in Python, and signals sent and read through the queues."""

import gc
import math
import os
import subprocess
import weakref

import pytest

from conftest import ARM, BUNDLES
from korvo import korvo_zan, zan

Signals = korvo_zan.Signals


class Recorder(zan.StepEventListener):
    """Writes (name, event, time) into a shared log for every event of its mask."""

    def __init__(self, name, log, mask=zan.StepEventListener.ALL):
        super().__init__(mask)
        self.name = name
        self.log = log

    def preCollide(self, time):
        self.log.append((self.name, "preCollide", time))

    def pre(self, time):
        self.log.append((self.name, "pre", time))

    def post(self, time):
        self.log.append((self.name, "post", time))

    def last(self, time):
        self.log.append((self.name, "last", time))


def real_input_signal(value, target):
    signal = korvo_zan.create_object("Physics.Signals.RealInputSignal")
    signal.setDynamic("value", korvo_zan.Any(value))
    signal.setDynamic("target", korvo_zan.Any(target))
    return signal


def test_the_arm_moves_from_python_as_from_cpp(arm):
    reference = subprocess.run([os.environ["KORVO_ARM_REFERENCE"], ARM, BUNDLES, "100"],
                               check=True, capture_output=True, text=True).stdout
    expected = {name: float(angle) for name, angle in (line.split() for line in reference.splitlines())}
    for _ in range(100):
        arm.simulation.stepForward()
    angles = arm.hinge_angles()
    assert set(angles) == set(expected) == {"Arm.yaw", "Arm.shoulder", "Arm.elbow"}
    for name, angle in expected.items():
        assert abs(angles[name] - angle) <= 1e-12, name
    # The turret's motor turns it at 0.6 rad/s.
    assert angles["Arm.yaw"] == pytest.approx(0.6 * 100 * arm.simulation.getTimeStep(), abs=1e-3)


def test_python_listeners_are_called_every_step_by_priority(simulation):
    log = []
    simulation.add(Recorder("low", log), 10)
    simulation.add(Recorder("high", log, zan.StepEventListener.PRE_COLLIDE | zan.StepEventListener.LAST_STEP), 120)
    simulation.add(Recorder("middle", log, zan.StepEventListener.PRE_COLLIDE), 50)
    simulation.stepForward(2)
    h = simulation.getTimeStep()
    step = lambda t: [("high", "preCollide", t), ("middle", "preCollide", t), ("low", "preCollide", t),
                      ("low", "pre", t), ("low", "post", t + h), ("high", "last", t + h), ("low", "last", t + h)]
    assert log == step(0.0) + step(h)


def test_an_added_listener_lives_while_the_simulation_holds_it(simulation):
    log = []
    simulation.add(Recorder("kept", log, zan.StepEventListener.PRE_COLLIDE))
    gc.collect()
    simulation.stepForward()
    assert [entry[0] for entry in log] == ["kept"]
    (listener,) = simulation.getEventListeners()
    assert isinstance(listener, Recorder) and listener.log is log
    gone = weakref.ref(listener)
    assert simulation.remove(listener)
    del listener
    gc.collect()
    assert gone() is None


def test_a_simulation_releases_its_python_listeners_when_it_goes():
    simulation = zan.Simulation()
    listener = Recorder("one", [])
    simulation.add(listener)
    gone = weakref.ref(listener)
    del listener, simulation
    gc.collect()
    assert gone() is None


def test_an_exception_in_a_python_listener_arrives_from_the_step(simulation):
    class Failing(zan.StepEventListener):
        def post(self, time):
            raise ValueError("listener failed at %g" % time)

    simulation.add(Failing())
    with pytest.raises(ValueError, match="listener failed at 0.0166"):
        simulation.stepForward()


def test_signal_queues():
    assert Signals.popInputSignals() == []
    first, second = (korvo_zan.create_object("Physics.Signals.RealInputSignal") for _ in range(2))
    assert Signals.sendInputSignal(first) and Signals.sendInputSignal(second)
    popped = Signals.popInputSignals()
    assert [type(signal).__name__ for signal in popped] == ["InputSignal", "InputSignal"]
    assert [signal.getTypeList()[-1] for signal in popped] == ["Korvo::Physics::Signals::RealInputSignal"] * 2
    assert Signals.popInputSignals() == []

    output = korvo_zan.create_object("Physics.Signals.ValueOutputSignal")
    assert Signals.sendOutputSignal(output)
    assert Signals.sendOutputSignal(None)
    assert len(Signals.getOutputSignals()) == 2
    assert len(Signals.getOutputSignals()) == 2  # reading does not empty the queue
    assert Signals.getOutputSignals()[1] is None
    Signals.clearOutputSignals()
    assert Signals.getOutputSignals() == []


def test_a_python_listener_sends_an_input_signal_in_pre_collide(arm):
    """The turret turns at 0.6 rad/s until a signal sent from Python at one
    second turns its motor round to -0.6 rad/s, as in korvo_simulate."""
    simulation, h = arm.simulation, arm.simulation.getTimeStep()
    target = arm.model.getObject("yaw_speed")

    class Sender(zan.StepEventListener):
        def __init__(self):
            super().__init__(zan.StepEventListener.PRE_COLLIDE)

        def preCollide(self, time):
            if abs(time - 1.0) < h / 2:
                Signals.sendInputSignal(real_input_signal(-0.6, target))

    outputs = korvo_zan.OutputSignalListener(arm.result.assembly(), arm.model)
    simulation.add(korvo_zan.InputSignalListener(arm.result.assembly()), korvo_zan.InputSignalListener.RECOMMENDED_PRIO)
    simulation.add(outputs, korvo_zan.OutputSignalListener.RECOMMENDED_PRIO)
    simulation.add(Sender(), korvo_zan.InputSignalListener.SEND_SIGNAL_PRIO)
    simulation.stepForward(round(1.0 / h))
    assert arm.hinge_angles()["Arm.yaw"] == pytest.approx(0.6, abs=2e-3)
    simulation.stepForward(round(0.5 / h))
    # As korvo_simulate shows it: back at 0.6 rad/s from the step after the signal.
    assert arm.hinge_angles()["Arm.yaw"] == pytest.approx(0.300, abs=1e-3)

    values = {}
    for signal in Signals.getOutputSignals():
        name = signal.getDynamic("source").asObject().getName()
        value = signal.getDynamic("value").asObject()
        if value.getTypeList()[-1] == "Korvo::Physics::Signals::AngleValue":
            values[name] = value.getNumber("value")
    assert values == {"Arm.yaw_angle": arm.hinge_angles()["Arm.yaw"],
                      "Arm.shoulder_angle": arm.hinge_angles()["Arm.shoulder"],
                      "Arm.elbow_angle": arm.hinge_angles()["Arm.elbow"]}
    assert math.isclose(arm.simulation.getTimeStamp(), 1.5)


def test_the_engine_objects_of_a_load(arm):
    assembly = arm.result.assembly()
    bodies = assembly.getRigidBodies()
    assert [body.getName() for body in bodies] == [
        "Arm.ground", "Arm.base", "Arm.turret", "Arm.upper", "Arm.forearm", "Arm.crate"]
    crate = assembly.getRigidBody("Arm.crate")
    assert crate.getPosition() == pytest.approx((0.62, 0.5, 0.1))
    assert crate.getVelocity() == (0.0, 0.0, 0.0)
    assert len(crate.getRotation()) == 4
    yaw = assembly.getConstraint("Arm.yaw")
    assert isinstance(yaw, zan.Hinge) and yaw.getEnable()
    assert {yaw.getBodyAt(0).getName(), yaw.getBodyAt(1).getName()} == {"Arm.base", "Arm.turret"}
    assert arm.result.korvo_to_zan_mapper().lookupZanRigidBody(arm.model.getObject("crate")).getName() == "Arm.crate"
    assert assembly.getSimulation().getTimeStep() == arm.simulation.getTimeStep()
    assert zan.Uuid(str(crate.getUuid())) == crate.getUuid()


@pytest.mark.parametrize("refused", [math.nan, math.inf, -math.inf])
def test_a_signal_value_that_is_not_a_finite_number_is_refused_and_the_arm_steps_on(arm, capfd, refused):
    korvo_zan.set_log_level("warn")
    simulation = arm.simulation
    simulation.add(korvo_zan.InputSignalListener(arm.result.assembly()), korvo_zan.InputSignalListener.RECOMMENDED_PRIO)
    Signals.sendInputSignal(real_input_signal(refused, arm.model.getObject("yaw_speed")))
    simulation.stepForward(60)
    printed = capfd.readouterr().out
    assert printed.count(f"Input signal Korvo::Physics::Signals::RealInputSignal for Arm.yaw_speed holds {refused}, "
                         "which is not a finite number - will not propagate signal!") == 1
    assert "[error]" not in printed
    # The turret's motor keeps its 0.6 rad/s.
    assert arm.hinge_angles()["Arm.yaw"] == pytest.approx(0.6, abs=2e-3)
