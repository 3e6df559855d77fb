"""Numbers as numpy gives them. The engine module takes any integer (an
object with __index__) where it counts or numbers things, any real (an
object with __float__) where it measures, and a numpy array of the right
shape where it takes a position, a rotation or a velocity; a bool is no
count, and an array of another shape is no vector. The modules that the
Parts specify keep their own rules: a real is a float or an int there."""

import math

import numpy as np
import pytest

from conftest import ARM, BUNDLES
from korvo import korvo_robotics, korvo_zan, zan

G = 9.80665


def free_body(simulation, **pose):
    body = zan.RigidBody("free")
    assert simulation.add(body)
    for setter, value in pose.items():
        getattr(body, setter)(value)
    return body


class Order(zan.StepEventListener):
    def __init__(self, name, seen):
        super().__init__(zan.StepEventListener.PRE_STEP)
        self.name, self.seen = name, seen

    def pre(self, time):
        self.seen.append(self.name)


def listeners_by_priority(simulation):
    seen = []
    simulation.add(Order("low", seen), 3)
    simulation.add(Order("high", seen), np.int32(7))
    simulation.stepForward()
    return seen


def hinge_after_half_a_second(simulation):
    result = korvo_zan.load_korvo_file(simulation, ARM, BUNDLES)
    simulation.add(result.assembly())
    yaw = result.assembly().getConstraint("Arm.yaw")
    yaw.getMotor1D().setSpeed(np.float32(0.25))
    simulation.stepForward(np.int16(30))
    return yaw.getAngle(), yaw.getBodyAt(np.uint8(0)).getName()


CALLS = {
    # case: (what the call does, given a fresh simulation; what that gives)
    "steps as many times as a numpy integer says": (
        lambda s: (s.stepForward(np.int64(3)), s.stepForward(np.uint8(2)), round(s.getTimeStamp() / s.getTimeStep())),
        (True, True, 5)),
    "a numpy float32 time step": (
        lambda s: (s.setTimeStep(np.float32(0.01)), s.stepForward(), s.getTimeStamp())[2],
        float(np.float32(0.01))),
    "a numpy integer time stamp": (lambda s: (s.setTimeStamp(np.int64(2)), s.getTimeStamp())[1], 2.0),
    "gravity from an array: a body falls by it": (
        lambda s: (s.setUniformGravity(np.array([0, 0, -1.0])), free_body(s), s.stepForward(60),
                   s.getRigidBodies()[0].getVelocity())[3],
        pytest.approx((0.0, 0.0, -1.0), abs=1e-12)),
    "a position from an array of integers": (
        lambda s: free_body(s, setPosition=np.array([1, 2, 3])).getPosition(), (1.0, 2.0, 3.0)),
    "a rotation from an array: a quarter turn about z": (
        lambda s: free_body(s, setRotation=np.array([0, 0, math.sin(math.pi / 4), math.cos(math.pi / 4)]))
        .getFrame().transformVectorToWorld((1, 0, 0)),
        pytest.approx((0.0, 1.0, 0.0), abs=1e-15)),
    "a velocity from a float32 array moves the body by it": (
        lambda s: (s.setUniformGravity((0, 0, 0)),
                   free_body(s, setVelocity=np.array([0.5, 0, 0], dtype=np.float32)), s.stepForward(60),
                   s.getRigidBodies()[0].getPosition()[0])[3],
        pytest.approx(0.5, abs=1e-12)),
    "a motion control from a numpy integer: a static body stays put": (
        lambda s: (free_body(s, setMotionControl=np.int64(zan.RigidBody.STATIC)), s.stepForward(30),
                   s.getRigidBodies()[0].getPosition())[2],
        (0.0, 0.0, 0.0)),
    "a listener's priority from a numpy integer": (listeners_by_priority, ["high", "low"]),
    "a motor speed from a float32, and a body index from a uint8": (
        hinge_after_half_a_second, (pytest.approx(0.125, abs=2e-3), "Arm.turret")),
    "a key from numpy numbers": (
        lambda s: zan.ExampleApplication().keyboard(np.int32(ord("1")), np.uint32(0), np.float32(0), np.float64(0),
                                                     True),
        True),
    # What is refused, with the message that says why.
    "a bool is no count": (lambda s: s.stepForward(True), TypeError("stepForward takes a whole number of steps")),
    "numpy's bool is no count": (lambda s: s.stepForward(np.bool_(True)),
                                 TypeError("stepForward takes a whole number of steps")),
    "a float is no count": (lambda s: s.stepForward(np.float64(3)),
                            TypeError("stepForward takes a whole number of steps")),
    "an array of another shape is no position": (
        lambda s: free_body(s, setPosition=np.zeros((3, 1))),
        TypeError("in method 'RigidBody_setPosition', argument 2 of type 'zan::Vec3 const &'")),
    "an array of four is no position": (
        lambda s: free_body(s, setPosition=np.zeros(4)),
        TypeError("in method 'RigidBody_setPosition', argument 2 of type 'zan::Vec3 const &'")),
    "an array of one is no time step": (
        lambda s: s.setTimeStep(np.array([0.01])),
        TypeError("in method 'Simulation_setTimeStep', argument 2 of type 'double'")),
    "an integer too large for a motion control": (
        lambda s: free_body(s, setMotionControl=np.int64(2 ** 40)),
        OverflowError("in method 'RigidBody_setMotionControl', argument 2 of type 'int'")),
    # The Parts' modules: numpy's float64 is a float; a float32 is no real there.
    "the main module takes numpy's float64": (lambda s: korvo_zan.Any(np.float64(1.5)).asReal(), 1.5),
    "the main module keeps its reals to float and int": (
        lambda s: korvo_zan.Any(np.float32(1.5)),
        TypeError("Wrong number or type of arguments for overloaded function 'new_Any'.")),
    "a bundle module takes an array for a list of numbers": (
        lambda s: [v.getDynamic("value").asReal() for v in korvo_robotics.Signals_RobotInputSignal.create(
            np.array([1.0, 2.0]), [True], korvo_zan.create_object("Robotics.Signals.RobotInput")).values()],
        [1.0, 2.0]),
}


@pytest.mark.parametrize("case", list(CALLS))
def test_numpy_numbers_and_arrays(case):
    call, expected = CALLS[case]
    simulation = zan.Simulation()
    if isinstance(expected, Exception):
        with pytest.raises(type(expected)) as raised:
            call(simulation)
        assert str(raised.value).startswith(str(expected)), raised.value
    else:
        assert call(simulation) == expected
