"""Engine objects from Python hold up to what a script does with them: a
UUID is a value of its own that stays when its object goes, an object is in
one simulation at a time (adding it to a second is refused, naming it, and
it goes on acting in the first), and a setter refuses with ValueError,
naming it, a value that the engine cannot take, keeping the one it had.
Each case runs in a child process (child_cases), so that a crash is a
failed case."""

import child_cases
from conftest import ARM, BUNDLES

SETUP = f"""
import gc, math
from korvo import korvo_zan, zan
from child_cases import refusal, says

def loaded():
    simulation = zan.Simulation()
    result = korvo_zan.load_korvo_file(simulation, {ARM!r}, {BUNDLES!r})
    simulation.add(result.assembly())
    return simulation, result

first, result = loaded()
arm = result.assembly()
second = zan.Simulation()
hinge = arm.getConstraint("Arm.shoulder")
upper = arm.getRigidBody("Arm.upper")
h = first.getTimeStep()

def after_steps(simulation, assembly, steps=120):
    # Where the arm's upper link is after the steps, to the micrometre.
    simulation.stepForward(steps)
    return tuple(round(x, 6) for x in assembly.getRigidBody("Arm.upper").getPosition())

class Counter(zan.StepEventListener):
    def __init__(self):
        super().__init__(zan.StepEventListener.PRE_COLLIDE)
        self.calls = 0

    def preCollide(self, time):
        self.calls += 1

def uuid_outlives(make):
    # The UUID of an object, its text and a dictionary keyed by it, compared
    # once the object is gone and new objects took its memory.
    made = make()
    uuid = made.getUuid()
    text, table = str(uuid), {{uuid: "kept"}}
    del made
    gc.collect()
    others = [zan.RigidBody(f"other{{i}}") for i in range(100)]
    return str(uuid) == text and uuid == zan.Uuid(text) and table.get(zan.Uuid(text)) == "kept"

def fresh():
    # The arm loaded afresh, to compare with.
    simulation, fresh_result = loaded()
    return simulation, fresh_result.assembly()

def the_loaded_arm():
    simulation, loaded_result = loaded()
    return loaded_result.assembly()
"""

UUIDS = {
    "the UUID of a body that is gone": ("uuid_outlives(lambda: zan.RigidBody('b'))", "True"),
    "the UUID of an assembly whose simulation and load are gone": ("uuid_outlives(the_loaded_arm)", "True"),
    "the UUID of a simulation that is gone": ("uuid_outlives(zan.Simulation)", "True"),
}

ONE_SIMULATION = {
    "a hinge of another simulation": (
        "says(lambda: second.add(hinge), 'Constraint Arm.shoulder is in another simulation already')", "False"),
    "a hinge of another simulation keeps acting in its own": (
        "[refusal(lambda: second.add(hinge)), after_steps(first, arm) == after_steps(*fresh())][1]", "True"),
    "a body of another simulation": (
        "says(lambda: second.add(upper), 'Rigid body Arm.upper is in another simulation already')", "False"),
    "a body of another simulation into an assembly there": (
        "[second.add(held) for held in [zan.Assembly('held')]] and "
        "says(lambda: second.getAssemblies()[0].add(upper), 'Rigid body Arm.upper is in another simulation already')",
        "False"),
    "the assembly of another simulation": (
        "says(lambda: second.add(arm), 'Assembly Arm is in another simulation already')", "False"),
    "a step listener of another simulation": (
        "[[first.add(counter), says(lambda: second.add(counter), "
        "'Event listener without a name is in another simulation already'), first.stepForward(3), counter.calls] "
        "for counter in [Counter()]][0]",
        "[True, False, True, 3]"),
    "a hinge taken out of its simulation joins another": (
        "[first.remove(hinge), second.add(hinge), [int(c.this) for c in second.getConstraints()] == [int(hinge.this)]]",
        "[True, True, True]"),
}

SETTERS = {
    # case: (the refused call, what is read afterwards), (exception, text) and what is read
    "a time that is no number": (
        "(refusal(lambda: first.setTimeStamp(math.nan)), first.getTimeStamp())",
        "(('ValueError', 'setTimeStamp: the time nan is not a finite number'), 0.0)"),
    "an infinite time": (
        "(refusal(lambda: first.setTimeStamp(-math.inf)), first.getTimeStamp())",
        "(('ValueError', 'setTimeStamp: the time -inf is not a finite number'), 0.0)"),
    "a gravity that is no number": (
        "(refusal(lambda: first.setUniformGravity((math.nan, 0, -9.8))), first.getUniformGravity(), "
        "first.stepForward(5))",
        "(('ValueError', 'setUniformGravity: the gravity (nan, 0.0, -9.8) is not a finite vector'), "
        "(0.0, 0.0, -9.80665), True)"),
    "a motor speed that is no number": (
        "[(refusal(lambda: motor.setSpeed(math.nan)), motor.getSpeed(), first.stepForward(5)) "
        "for motor in [arm.getConstraint('Arm.yaw').getMotor1D()]][0]",
        "(('ValueError', 'setSpeed: the speed nan is not a finite speed of at most 1000000.0'), 0.6, True)"),
    "a motor speed faster than the engine's top speed": (
        "[(refusal(lambda: motor.setSpeed(2e6)), motor.getSpeed()) for motor in "
        "[arm.getConstraint('Arm.yaw').getMotor1D()]][0]",
        "(('ValueError', 'setSpeed: the speed 2000000.0 is not a finite speed of at most 1000000.0'), 0.6)"),
    "a motion control that is none": (
        "(refusal(lambda: upper.setMotionControl(99)), upper.getMotionControl())",
        "(('ValueError', 'setMotionControl: 99 is not a motion control: STATIC (1), KINEMATICS (2) or DYNAMICS (3)'), "
        "3)"),
    "a motion control of 0": (
        "(refusal(lambda: upper.setMotionControl(0)), upper.getMotionControl())",
        "(('ValueError', 'setMotionControl: 0 is not a motion control: STATIC (1), KINEMATICS (2) or DYNAMICS (3)'), "
        "3)"),
    "text that is no UUID": (
        "refusal(lambda: zan.Uuid('not a uuid'))",
        "('ValueError', \"Uuid: 'not a uuid' is not a UUID of 8-4-4-4-12 hexadecimal digits\")"),
    "a UUID one digit short": (
        "refusal(lambda: zan.Uuid('00000000-0000-4000-8000-00000000001'))",
        "('ValueError', \"Uuid: '00000000-0000-4000-8000-00000000001' is not a UUID of 8-4-4-4-12 hexadecimal "
        "digits\")"),
    # what the setters take
    "a finite time": ("(first.setTimeStamp(2.5), first.getTimeStamp())", "(None, 2.5)"),
    "a kinematic body": ("(upper.setMotionControl(zan.RigidBody.KINEMATICS), upper.getMotionControl())", "(None, 2)"),
    "a UUID in capitals, and the nil UUID": (
        "[str(zan.Uuid('0000000A-0000-4000-8000-00000000000B')), zan.Uuid('00000000-0000-0000-0000-000000000000')"
        ".isNil()]", "['0000000a-0000-4000-8000-00000000000b', True]"),
}


def test_a_uuid_is_a_value_that_outlives_its_object(tmp_path):
    child_cases.check_table(SETUP, UUIDS, tmp_path)


def test_an_object_is_in_one_simulation_at_a_time(tmp_path):
    child_cases.check_table(SETUP, ONE_SIMULATION, tmp_path)


def test_setters_refuse_with_value_error_what_the_engine_cannot_take(tmp_path):
    child_cases.check_table(SETUP, SETTERS, tmp_path)
