"""The Python side of bench_PythonBindingBench, run by it as a child process
with the package of the build tree on the path.

It reads one request a line, a JSON list [function, arguments...], calls
that function of this script, and answers with one JSON line: {"seconds":
s}, the thread CPU time of what the function measures (loading a model is
not measured unless said), or {"error": text}."""

import json
import os
import sys
import time
import traceback

from korvo import korvo_robotics, korvo_zan, zan

Signals = korvo_zan.Signals


def clock():
    return time.thread_time()


def loaded(model, bundles):
    """(simulation, model object) with the model and both signal listeners
    at their recommended priorities, as examples/arm.py adds them."""
    simulation = zan.Simulation()
    result = korvo_zan.load_korvo_file(simulation, model, bundles)
    if result.errors():
        raise RuntimeError(f"{model} does not load")
    simulation.add(result.assembly())
    simulation.add(korvo_zan.InputSignalListener(result.assembly()), korvo_zan.InputSignalListener.RECOMMENDED_PRIO)
    simulation.add(korvo_zan.OutputSignalListener(result.assembly(), result.korvo_object()),
                   korvo_zan.OutputSignalListener.RECOMMENDED_PRIO)
    return simulation, result.korvo_object()


def real_input_signal(value, target):
    """A new input signal carrying `value` to `target`, as examples/arm.py makes it."""
    signal = korvo_zan.create_object("Physics.Signals.RealInputSignal")
    signal.setDynamic("value", korvo_zan.Any(value))
    signal.setDynamic("target", korvo_zan.Any(target))
    return signal


REAL, VECTOR, ROBOT = range(3)


def kinds_of(signals):
    """What each output signal carries: a real value, a vector, or a robot's joints."""
    kinds = []
    for signal in signals:
        if isinstance(signal, korvo_robotics.Signals_RobotOutputSignal):
            kinds.append(ROBOT)
        else:
            kinds.append(REAL if signal.getDynamic("value").asObject().getDynamic("value").isReal() else VECTOR)
    return kinds


def read_by_paths(kinds):
    """Every value of every output signal as floats, by the getters of dotted member paths."""
    values = []
    for signal, kind in zip(Signals.getOutputSignals(), kinds):
        if kind == REAL:
            values.append(signal.getNumber("value.value"))
        elif kind == VECTOR:
            values.append((signal.getNumber("value.value.x"), signal.getNumber("value.value.y"),
                           signal.getNumber("value.value.z")))
        else:
            values.append((signal.angles(), signal.angular_velocities()))
    return values


def read_by_walking(kinds):
    """The same values, walking from object to value as examples/arm.py does."""
    values = []
    for signal, kind in zip(Signals.getOutputSignals(), kinds):
        if kind == ROBOT:
            values.append((signal.angles(), signal.angular_velocities()))
            continue
        value = signal.getDynamic("value").asObject().getDynamic("value")
        if value.isReal():
            values.append(value.asReal())
        else:
            vector = value.asObject()
            values.append(tuple(vector.getNumber(axis) for axis in "xyz"))
    return values


def steps(model, bundles, inputs, count, mode):
    """Seconds for `count` steps of the model and, before or after each, by
    `mode`: nothing ("alone"); reading every output signal ("read", or
    "walk" for the walk from object to value); sending one input signal to
    each of the `inputs` (dotted paths), signals made once whose values are
    set anew in every step ("send"), or signals made new in every step
    ("make")."""
    simulation, root = loaded(model, bundles)
    targets = [root.getObject(path) for path in inputs]
    simulation.stepForward()
    kinds = kinds_of(Signals.getOutputSignals())
    made = [real_input_signal(0.0, target) for target in targets]
    speed = lambda step, i: 0.1 * ((step // 100 + i) % 3) - 0.1
    start = clock()
    if mode == "alone":
        for _ in range(count):
            simulation.stepForward()
    elif mode in ("read", "walk"):
        read = read_by_paths if mode == "read" else read_by_walking
        for _ in range(count):
            simulation.stepForward()
            read(kinds)
    elif mode == "send":
        for step in range(count):
            for i, signal in enumerate(made):
                signal.setDynamic("value", korvo_zan.Any(speed(step, i)))
                Signals.sendInputSignal(signal)
            simulation.stepForward()
    elif mode == "make":
        for step in range(count):
            for i, target in enumerate(targets):
                Signals.sendInputSignal(real_input_signal(speed(step, i), target))
            simulation.stepForward()
    else:
        raise ValueError(f"no mode {mode}")
    seconds = clock() - start
    Signals.popInputSignals()
    Signals.clearOutputSignals()
    return seconds


def make_and_send(model, bundles, kind, target_path, calls):
    """Seconds for `calls` times making and sending one signal: a real value
    to the input `target_path` ("real"), or six joint speeds to the robot
    input `target_path` ("robot")."""
    _, root = loaded(model, bundles)
    target = root.getObject(target_path)
    speeds = [0.5, 0.0, 0.0, -0.25, 0.0, 0.0]
    events = [False]
    start = clock()
    if kind == "real":
        for _ in range(calls):
            signal = korvo_zan.create_object("Physics.Signals.RealInputSignal")
            signal.setDynamic("value", korvo_zan.Any(0.5))
            signal.setDynamic("target", korvo_zan.Any(target))
            Signals.sendInputSignal(signal)
    else:
        for _ in range(calls):
            Signals.sendInputSignal(korvo_robotics.Signals_RobotInputSignal.create(speeds, events, target))
    seconds = clock() - start
    Signals.popInputSignals()
    return seconds


def load_and_step(model, bundles, count):
    """Seconds for loading the model (without listeners) and stepping it `count` times."""
    start = clock()
    simulation = zan.Simulation()
    result = korvo_zan.load_korvo_file(simulation, model, bundles)
    simulation.add(result.assembly())
    for _ in range(count):
        simulation.stepForward()
    return clock() - start


class EmptyListener(zan.StepEventListener):
    def __init__(self):
        super().__init__(zan.StepEventListener.PRE_COLLIDE)

    def preCollide(self, time):
        pass


def step_with_listener(count, in_python):
    """Seconds for `count` steps of an empty simulation with one pre-collide
    listener, written in Python or the engine's own."""
    simulation = zan.Simulation()
    listener = EmptyListener() if in_python else zan.StepEventListener(zan.StepEventListener.PRE_COLLIDE)
    simulation.add(listener)
    start = clock()
    simulation.stepForward(count)
    return clock() - start


def main():
    # The answers go to the pipe that standard output was; what native code
    # prints (the log) goes to standard error.
    answers = os.fdopen(os.dup(sys.stdout.fileno()), "w")
    os.dup2(sys.stderr.fileno(), sys.stdout.fileno())
    korvo_zan.set_log_level("error")
    functions = {f.__name__: f for f in (steps, make_and_send, load_and_step, step_with_listener)}
    for line in sys.stdin:
        name, *arguments = json.loads(line)
        try:
            answer = {"seconds": functions[name](*arguments)}
        except Exception:  # noqa: BLE001 - the parent reports it
            answer = {"error": traceback.format_exc()}
        answers.write(json.dumps(answer) + "\n")
        answers.flush()


if __name__ == "__main__":
    main()
