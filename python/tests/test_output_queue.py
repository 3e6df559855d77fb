"""The one output queue of the process with more than one simulation: it
holds the outputs measured in the latest step of whichever simulation
stepped last (and any signal sent since), and none of those of a
simulation that is gone. Each case runs in a child process
(child_cases)."""

import child_cases
from conftest import ARM, BUNDLES, ROBOT_ARM

SETUP = f"""
import gc
from korvo import korvo_zan, zan
Signals = korvo_zan.Signals

def loaded(model):
    simulation = zan.Simulation()
    result = korvo_zan.load_korvo_file(simulation, model, {BUNDLES!r})
    simulation.add(result.assembly())
    simulation.add(korvo_zan.InputSignalListener(result.assembly()), korvo_zan.InputSignalListener.RECOMMENDED_PRIO)
    measured = korvo_zan.OutputSignalListener(result.assembly(), result.korvo_object())
    simulation.add(measured, korvo_zan.OutputSignalListener.RECOMMENDED_PRIO)
    return simulation, result, measured

arm = loaded({ARM!r})
robot = loaded({ROBOT_ARM!r})

def turn(loaded, speed):
    signal = korvo_zan.create_object("Physics.Signals.RealInputSignal")
    signal.setDynamic("value", korvo_zan.Any(speed))
    signal.setDynamic("target", korvo_zan.Any(loaded[1].korvo_object().getObject("yaw_speed")))
    Signals.sendInputSignal(signal)

def models():
    # The models whose outputs the queue holds, by their root's name.
    return sorted({{signal.getDynamic("source").asObject().getName().split(".")[0]
                   for signal in Signals.getOutputSignals() if signal is not None}})

def reset(keep_listener):
    # The arm turned and stepped, then let go of for a new one, as a script
    # that reloads its model does; what the queue holds before the new one
    # steps.
    global arm
    turn(arm, 0.6)
    arm[0].stepForward(10)
    before = models()
    kept = arm[2] if keep_listener else None
    arm = None
    gc.collect()
    return before, Signals.getOutputSignals()

def sent_after_the_step():
    global robot
    robot[0].stepForward()
    Signals.sendOutputSignal(korvo_zan.create_object("Physics.Signals.ValueOutputSignal"))
    before = len(Signals.getOutputSignals())
    robot = None
    gc.collect()
    return before > 1, [signal.getTypeList()[-1] for signal in Signals.getOutputSignals()]

arm_name = arm[1].korvo_object().getName()
robot_name = robot[1].korvo_object().getName()
"""

QUEUE = {
    "after a reset, nothing of the simulation that is gone": ("reset(False)[1]", "[]"),
    "after a reset whose script still holds the output listener": ("reset(True)[1]", "[]"),
    "the arm's outputs, measured before its reset": ("reset(False)[0] == [arm_name]", "True"),
    "two simulations: the outputs of the one that stepped last": (
        "[(loaded[0].stepForward(), models())[1] for loaded in (arm, robot, arm)] == "
        "[[arm_name], [robot_name], [arm_name]]", "True"),
    "a signal sent after the step stays when the simulation goes": (
        "sent_after_the_step()", "(True, ['Korvo::Physics::Signals::ValueOutputSignal'])"),
    "a simulation that is gone does not take the next one's outputs": (
        "[reset(False), robot[0].stepForward(), models() == [robot_name]][2]", "True"),
}


def test_the_output_queue_holds_the_latest_step_of_a_simulation_that_lives(tmp_path):
    child_cases.check_table(SETUP, QUEUE, tmp_path)
