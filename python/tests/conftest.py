"""Fixtures shared by the Python tests: the source tree's bundles and
example models, and a simulation with the example arm loaded into it."""

import select
import subprocess
import sys
import textwrap

import pytest

from korvo import korvo_zan, zan
from source_tree import ARM, BUNDLES, ROBOT_ARM, SOURCE_DIR  # noqa: F401 - the tests take them from here


def run_script(script, with_errors=False):
    """What a fresh interpreter running `script` (dedented) printed on
    standard output, and with `with_errors` on standard error after it; the
    interpreter must end without error."""
    completed = subprocess.run([sys.executable, "-c", textwrap.dedent(script)], capture_output=True, text=True)
    assert completed.returncode == 0, completed.stderr
    return completed.stdout + completed.stderr if with_errors else completed.stdout


def child_process(code):
    """A fresh interpreter running `code`, its standard output and error
    read as text by the test."""
    return subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def finished(process, timeout=120):
    """(exit status, standard output, standard error) of a child process once
    it ends; a child still running after `timeout` seconds is killed and
    fails the test."""
    try:
        out, err = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        out, err = process.communicate()
        raise AssertionError(f"the child did not end: {err[-3000:]}")
    return process.returncode, out, err


def first_line(process, seconds=30):
    """The first line a child process writes, waiting `seconds` at most; the
    child is killed when none comes."""
    ready, _, _ = select.select([process.stdout], [], [], seconds)
    if not ready:
        process.kill()
        raise AssertionError("the child wrote nothing: " + process.communicate()[1][-3000:])
    return process.stdout.readline()


def resident_kib():
    """The process's resident memory in KiB."""
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * 4


@pytest.fixture(autouse=True)
def empty_signal_queues():
    """The signal queues are one for the process: every test starts and ends
    with both empty, so that what one test queued never reaches another."""
    korvo_zan.Signals.popInputSignals()
    korvo_zan.Signals.clearOutputSignals()
    yield
    korvo_zan.Signals.popInputSignals()
    korvo_zan.Signals.clearOutputSignals()


@pytest.fixture
def simulation():
    return zan.Simulation()


class LoadedArm:
    """The example arm loaded and added to a simulation of its own."""

    def __init__(self):
        self.simulation = zan.Simulation()
        self.result = korvo_zan.load_korvo_file(self.simulation, ARM, BUNDLES)
        assert self.result.errors() == ()
        self.simulation.add(self.result.assembly())
        self.model = self.result.korvo_object()

    def hinge_angles(self):
        return {c.getName(): c.getAngle() for c in self.result.assembly().getConstraints() if isinstance(c, zan.Hinge)}


@pytest.fixture
def arm():
    loaded = LoadedArm()
    yield loaded
    korvo_zan.Signals.clearOutputSignals()
    korvo_zan.Signals.popInputSignals()
