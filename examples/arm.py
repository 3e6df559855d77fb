"""The robot arm of examples/models/arm.korvo, driven from Python.

Loads the arm into a simulation, adds the input and output signal listeners
at their recommended priorities and steps two seconds. A step listener
written in Python sends one input signal at one second, which turns the
turret's motor round from 0.6 to -0.6 rad/s. Every half second it prints
the model's output signals under their names, then it exports the scene
back to model text and prints its first lines.

    PYTHONPATH=build/python /usr/bin/python3 examples/arm.py [bundle path]

The bundle path defaults to KORVO_BUNDLE_PATH, else the standard bundles
(korvo.bundle_path()).
"""

import pathlib

import korvo
from command_line import parser, run
from korvo import korvo_zan, zan
from outputs import measured

MODEL = str(pathlib.Path(__file__).resolve().parent / "models" / "arm.korvo")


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


def value_text(numbers):
    """A number, or a vector in parentheses."""
    if len(numbers) == 1:
        return f"{numbers[0]:.3f}"
    return "(" + ", ".join(f"{x:.3f}" for x in numbers) + ")"


def output_values(model):
    """(name, value text) of every output signal, in queue order."""
    return [(output.name, value_text(output.numbers)) for output in measured(model)]


def main():
    arguments = parser("Drives the robot arm of examples/models/arm.korvo for two seconds and prints its outputs.",
                       korvo.__version__)
    arguments.add_argument("bundles", nargs="?", default=korvo.bundle_path(), metavar="bundle path",
                           help="the bundle directories, separated by \":\" (default: KORVO_BUNDLE_PATH, else the "
                                "standard bundles)")
    bundles = arguments.parse_args().bundles
    korvo_zan.set_log_level("error")
    simulation = zan.Simulation()
    result = korvo_zan.load_korvo_file(simulation, MODEL, bundles)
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
    run(main)
