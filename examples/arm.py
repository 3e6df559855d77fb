"""The robot arm of examples/models/arm.korvo, driven from Python.

Loads the arm into a simulation, adds the input and output signal listeners
at their recommended priorities and steps two seconds. A step listener
written in Python sends one input signal at one second, which turns the
turret's motor round from 0.6 to -0.6 rad/s. Every half second it prints
the model's output signals under their names, then it exports the scene
back to model text and prints its first lines.

    PYTHONPATH=build/python /usr/bin/python3 examples/arm.py [bundle path]
"""

import pathlib
import sys

from korvo import korvo_zan, zan

HERE = pathlib.Path(__file__).resolve().parent
MODEL = str(HERE / "models" / "arm.korvo")
BUNDLES = sys.argv[1] if len(sys.argv) > 1 else str(HERE.parent / "bundles")


class TurretCommand(zan.StepEventListener):
    """Sends `speed` to the turret's speed input in the step that starts at `time`."""

    def __init__(self, model, time, speed):
        super().__init__(zan.StepEventListener.PRE_COLLIDE)
        self.target = model.getObject("yaw_speed")
        self.time = time
        self.speed = speed

    def preCollide(self, time):
        if abs(time - self.time) < 1e-9:
            signal = korvo_zan.create_object("Physics.Signals.RealInputSignal")
            signal.setDynamic("value", korvo_zan.Any(self.speed))
            signal.setDynamic("target", korvo_zan.Any(self.target))
            korvo_zan.Signals.sendInputSignal(signal)
            print(f"{time:6.2f}  yaw_speed set to {self.speed}")


def output_values(model):
    """(name, value text) of every output signal, in queue order."""
    values = []
    for signal in korvo_zan.Signals.getOutputSignals():
        name = signal.getDynamic("source").asObject().getName()
        value = signal.getDynamic("value").asObject().getDynamic("value")
        if value.isReal():
            text = f"{value.asReal():.3f}"
        else:
            vector = value.asObject()
            text = "({:.3f}, {:.3f}, {:.3f})".format(*(vector.getNumber(axis) for axis in "xyz"))
        values.append((name.removeprefix(model.getName() + "."), text))
    return values


def main():
    korvo_zan.set_log_level("error")
    simulation = zan.Simulation()
    result = korvo_zan.load_korvo_file(simulation, MODEL, BUNDLES)
    if result.errors():
        print(f"{len(result.errors())} error(s); nothing simulated.")
        return 1
    simulation.add(result.assembly())
    model = result.korvo_object()
    outputs = korvo_zan.OutputSignalListener(result.assembly(), model)
    simulation.add(korvo_zan.InputSignalListener(result.assembly()), korvo_zan.InputSignalListener.RECOMMENDED_PRIO)
    simulation.add(outputs, korvo_zan.OutputSignalListener.RECOMMENDED_PRIO)
    # Signals for a step are sent in its pre-collide event, before the input
    # signal listener applies them.
    simulation.add(TurretCommand(model, 1.0, -0.6), korvo_zan.InputSignalListener.SEND_SIGNAL_PRIO)

    steps_per_row = round(0.5 / simulation.getTimeStep())
    outputs.syncOutputSignals()
    widths = []
    for row in range(5):
        if row > 0:
            simulation.stepForward(steps_per_row)
        values = output_values(model)
        if not widths:
            widths = [max(len(name), len(text)) for name, text in values]
            print(f"{'t [s]':>6}" + "".join(f"  {name:>{w}}" for (name, _), w in zip(values, widths)))
        print(f"{simulation.getTimeStamp():6.2f}" + "".join(f"  {text:>{w}}" for (_, text), w in zip(values, widths)))

    exporter = korvo_zan.ZanToKorvoMapper(simulation, korvo_zan.ZanToKorvoTrimeshMode_INLINE, 3)
    text = exporter.assemblyToKorvo(result.assembly())
    print()
    print("The scene after two seconds, exported as model text (first lines):")
    print("\n".join(text.splitlines()[:12]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
