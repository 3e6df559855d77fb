"""A run as a picture: steps a model (the robot arm of
examples/models/arm.korvo unless another is given) with the output signal
listener, and draws its output signals over time into a PNG file of
1200 x 800 pixels, one panel per kind of signal (angles, positions, ...),
each axis labelled with its quantity and unit, a line per output (per
component of a vector). Drawn with matplotlib's non-interactive backend,
so it needs no display.

    PYTHONPATH=build/python /usr/bin/python3 examples/plot.py [model] [out.png]

The picture goes to <model name>.png in the current folder unless named;
the bundle path is KORVO_BUNDLE_PATH, else the standard bundles.
"""

import pathlib

import korvo
from command_line import parser, run
from korvo import korvo_zan, zan
from outputs import UNITS, measured

ARM = pathlib.Path(__file__).resolve().parent / "models" / "arm.korvo"
WIDTH, HEIGHT, DPI = 1200, 800, 100
COMPONENTS = {"RPYvalue": ("roll", "pitch", "yaw")}


def record(model_file, seconds):
    """The time of every step and, by kind, each output's series of numbers."""
    simulation = zan.Simulation()
    result = korvo_zan.load_korvo_file(simulation, str(model_file), korvo.bundle_path())
    if result.errors():
        raise SystemExit(f"{len(result.errors())} error(s) in {model_file}; nothing plotted.")
    simulation.add(result.assembly())
    model = result.korvo_object()
    listener = korvo_zan.OutputSignalListener(result.assembly(), model)
    simulation.add(listener, korvo_zan.OutputSignalListener.RECOMMENDED_PRIO)
    times, kinds = [], {}
    listener.syncOutputSignals()
    for step in range(round(seconds / simulation.getTimeStep()) + 1):
        if step:
            simulation.stepForward()
        times.append(simulation.getTimeStamp())
        for output in measured(model):
            names = [output.name] if len(output.numbers) == 1 else [
                f"{output.name}.{axis}" for axis in COMPONENTS.get(output.kind, ("x", "y", "z"))]
            series = kinds.setdefault(output.kind, {})
            for name, number in zip(names, output.numbers):
                series.setdefault(name, []).append(number)
    return times, kinds


def quantity(kind):
    """"AngularVelocity3DValue" as "angular velocity", with the unit in
    brackets where the kind has one."""
    name = kind.removesuffix("Value").removesuffix("value").removesuffix("1D").removesuffix("3D")
    if not name.isupper():
        name = "".join(" " + c.lower() if c.isupper() and i else c.lower() for i, c in enumerate(name))
    return name + (f" [{UNITS[kind]}]" if kind in UNITS else "")


def draw(times, kinds, title, path):
    # Imported here, so that what needs no picture (--help) needs no matplotlib.
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as pyplot

    figure, panels = pyplot.subplots(len(kinds), 1, sharex=True, squeeze=False,
                                     figsize=(WIDTH / DPI, HEIGHT / DPI), dpi=DPI)
    for panel, (kind, series) in zip(panels[:, 0], kinds.items()):
        for name, numbers in series.items():
            panel.plot(times, numbers, label=name)
        panel.set_ylabel(quantity(kind))
        panel.grid(True, alpha=0.3)
        panel.legend(loc="best", fontsize="small")
    panels[-1, 0].set_xlabel("time t [s]")
    figure.suptitle(title)
    figure.savefig(path, dpi=DPI)
    pyplot.close(figure)


def main():
    arguments = parser("Draws a model's output signals over time into a PNG file, one panel per kind of signal.",
                       korvo.__version__)
    arguments.add_argument("model", nargs="?", default=str(ARM), help="the model file (default: the robot arm)")
    arguments.add_argument("out", nargs="?", metavar="out.png",
                           help="the picture (default: <model name>.png in the current folder)")
    arguments.add_argument("--seconds", type=float, default=2.0, help="the simulated time (default: 2)")
    parsed = arguments.parse_args()
    korvo_zan.set_log_level("error")
    out = pathlib.Path(parsed.out or pathlib.Path(parsed.model).stem + ".png")
    times, kinds = record(parsed.model, parsed.seconds)
    if not kinds:
        raise SystemExit(f"{parsed.model} has no output signals to plot.")
    draw(times, kinds, f"{pathlib.Path(parsed.model).name}: output signals", out)
    print(f"Wrote {out} ({WIDTH} x {HEIGHT} pixels): {', '.join(quantity(kind) for kind in kinds)}")
    return 0


if __name__ == "__main__":
    run(main)
