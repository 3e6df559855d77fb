"""The example programs behave as command-line programs: -h and --help print
the usage and a line per option on standard output, --version the
project's version, an unknown option the usage on standard error with exit
status 2, and a closed output pipe ends them without a word. korvo_simulate
writes a run as CSV that reads back as the outputs measured in process;
plot.py draws a run as a picture; sweep.py runs the arm in worker
processes and on a Dask cluster, with the bits of a run in process."""

import csv
import io
import json
import os
import re
import subprocess
import sys

import numpy
import pytest

from conftest import ARM, BUNDLES, SOURCE_DIR
from korvo import korvo_zan, zan

EXAMPLES = SOURCE_DIR / "examples"
sys.path.insert(0, str(EXAMPLES))
import outputs  # noqa: E402
import sweep  # noqa: E402

VERSION = re.search(r"project\(Korvo VERSION (\S+)", (SOURCE_DIR / "CMakeLists.txt").read_text()).group(1)

PROGRAMS = {
    # program: (command, the options its help lists beside -h and --version)
    "korvo_simulate": ([os.environ["KORVO_SIMULATE"]], ["--csv FILE", "--every N"]),
    "korvo_view": ([os.environ["KORVO_VIEW"]], ["--seconds S", "--screenshot FILE", "--serve ENDPOINT"]),
    "zimo_server": ([os.environ["KORVO_ZIMO_SERVER"]], []),
    "arm.py": ([sys.executable, str(EXAMPLES / "arm.py")], []),
    "zimo_controller.py": ([sys.executable, str(EXAMPLES / "zimo_controller.py")], []),
    "plot.py": ([sys.executable, str(EXAMPLES / "plot.py")], ["--seconds SECONDS"]),
    "sweep.py": ([sys.executable, str(EXAMPLES / "sweep.py")],
                 ["--runs RUNS", "--workers WORKERS", "--seconds SECONDS", "--json"]),
}


def ran(command, closed_output=False, **options):
    """(exit status, standard output, standard error) of a program; with
    `closed_output` its standard output is a pipe whose reader is gone, and
    the program starts with SIGPIPE ignored, as a Python parent leaves it."""
    if not closed_output:
        done = subprocess.run(command, capture_output=True, text=True, timeout=120, **options)
        return done.returncode, done.stdout, done.stderr
    reader, writer = os.pipe()
    os.close(reader)
    try:
        done = subprocess.run(command, stdout=writer, stderr=subprocess.PIPE, text=True, timeout=120,
                              restore_signals=False, **options)
    finally:
        os.close(writer)
    return done.returncode, "", done.stderr


def usage_of(program):
    return f"usage: {program} [-h] [--version]"


def help_is_usage_and_a_line_per_option(program, status, out, err):
    assert (status, err) == (0, "") and out.startswith(usage_of(program)), (status, out, err)
    # "  -h, --help   show this help": the option's spellings, then its help.
    listed = {flag.strip() for line in out.splitlines() if line.startswith("  -")
              for flag in re.split(r"\s{2,}", line.strip())[0].split(",")}
    for option in ["-h", "--help", "--version"] + PROGRAMS[program][1]:
        assert option in listed, (option, out)


CASES = {
    # case: (arguments, what the run must show)
    "-h": (["-h"], help_is_usage_and_a_line_per_option),
    "--help": (["--help"], help_is_usage_and_a_line_per_option),
    "--version": (["--version"], lambda program, status, out, err: (status, out, err) == (0, f"{program} {VERSION}\n",
                                                                                        "")),
    "an unknown option": (["--no-such-option"], lambda program, status, out, err: (
        status == 2 and out == "" and err.startswith(usage_of(program)) and "--no-such-option" in err)),
}


@pytest.mark.parametrize("case", list(CASES))
@pytest.mark.parametrize("program", list(PROGRAMS))
def test_the_usual_options(program, case):
    arguments, check = CASES[case]
    status, out, err = ran(PROGRAMS[program][0] + arguments)
    assert check(program, status, out, err) in (True, None), (status, out, err)


CLOSED_PIPES = {
    # case: the command whose output goes to a closed pipe
    **{f"{program} --help": command + ["--help"] for program, (command, _) in PROGRAMS.items()},
    "arm.py's table": PROGRAMS["arm.py"][0],
    "korvo_simulate's table": PROGRAMS["korvo_simulate"][0] + [ARM, "1"],
    "korvo_simulate's CSV": PROGRAMS["korvo_simulate"][0] + [ARM, "1", "--csv", "-"],
}


@pytest.mark.parametrize("case", list(CLOSED_PIPES))
def test_a_closed_output_pipe_ends_a_program_quietly(case):
    status, _, err = ran(CLOSED_PIPES[case], closed_output=True)
    assert err == "" and status != 0, (status, err)


def in_process_rows(seconds, every, change_at, speed):
    """The rows that korvo_simulate writes for the arm, measured here: the
    time and every output's numbers after every `every`-th step, with
    `speed` sent to yaw_speed in the step that starts at `change_at`."""
    simulation = zan.Simulation()
    result = korvo_zan.load_korvo_file(simulation, ARM, BUNDLES)
    simulation.add(result.assembly())
    model = result.korvo_object()
    listener = korvo_zan.OutputSignalListener(result.assembly(), model)
    simulation.add(korvo_zan.InputSignalListener(result.assembly()), korvo_zan.InputSignalListener.RECOMMENDED_PRIO)
    simulation.add(listener, korvo_zan.OutputSignalListener.RECOMMENDED_PRIO)
    step = simulation.getTimeStep()
    listener.syncOutputSignals()
    rows = []
    for i in range(round(seconds / step) + 1):
        if i:
            if abs((i - 1) * step - change_at) < 1e-9:
                signal = korvo_zan.create_object("Physics.Signals.RealInputSignal")
                signal.setDynamic("value", korvo_zan.Any(speed))
                signal.setDynamic("target", korvo_zan.Any(model.getObject("yaw_speed")))
                korvo_zan.Signals.sendInputSignal(signal)
            simulation.stepForward()
        if i % every == 0:
            rows.append([i * step] + [x for output in outputs.measured(model) for x in output.numbers])
    return rows


def test_the_csv_of_a_run_reads_back_as_the_outputs_measured_in_process(tmp_path):
    command = PROGRAMS["korvo_simulate"][0] + [ARM, "1", "", "yaw_speed=-0.6@0.5", "--every", "2"]
    status, table, err = ran(command + ["--csv", str(tmp_path / "arm.csv")])
    assert (status, err) == (0, ""), err
    assert table.splitlines()[0].split() == ["t", "[s]", "yaw_angle", "shoulder_angle", "elbow_angle",
                                             "tip_position", "crate_position"]
    written = (tmp_path / "arm.csv").read_text()
    assert ran(command + ["--csv", "-"]) == (0, written, "")
    rows = list(csv.reader(io.StringIO(written)))
    assert rows[0] == ["t [s]", "yaw_angle [rad]", "shoulder_angle [rad]", "elbow_angle [rad]",
                       "tip_position.x [m]", "tip_position.y [m]", "tip_position.z [m]",
                       "crate_position.x [m]", "crate_position.y [m]", "crate_position.z [m]"]
    measured = in_process_rows(1.0, 2, 0.5, -0.6)
    assert len(rows) - 1 == len(measured) == 31
    assert [[float(cell) for cell in row] for row in rows[1:]] == measured
    # The turret turns back at 0.6 rad/s from the half second on.
    assert measured[-1][1] == pytest.approx(0.0, abs=1e-3)


def test_plot_draws_a_run_into_a_picture_of_the_size_it_sets(tmp_path):
    status, out, err = ran(PROGRAMS["plot.py"][0] + ["--seconds", "0.5"], cwd=tmp_path)
    assert (status, err) == (0, ""), err
    assert out == "Wrote arm.png (1200 x 800 pixels): angle [rad], position [m]\n"
    import matplotlib.pyplot
    pixels = matplotlib.pyplot.imread(tmp_path / "arm.png")
    assert pixels.shape == (800, 1200, 4)
    # Not one colour: the lines, the labels and the grid on the background.
    colours = numpy.unique((pixels * 255).astype(numpy.uint8).view(numpy.uint32))
    assert len(colours) > 10, len(colours)


def test_a_sweep_gives_the_bits_of_each_run_in_worker_processes_and_on_dask(tmp_path):
    pytest.importorskip("dask.distributed")
    # Dask's workers keep their files in the temporary folder: this test's.
    status, out, err = ran(PROGRAMS["sweep.py"][0] + ["--runs", "8", "--workers", "4", "--seconds", "0.5",
                                                      "--json"], env=dict(os.environ, TMPDIR=str(tmp_path)))
    assert status == 0, err
    runs = json.loads(out)
    here = [list(sweep.run_arm(speed, 0.5)) for speed in runs["speeds"]]
    assert runs["processes"] == here and runs["dask"] == here
    # The turret turns at the speed of its run.
    assert [angle for angle, *_ in here] == pytest.approx([0.5 * s for s in runs["speeds"]], abs=1e-3)
