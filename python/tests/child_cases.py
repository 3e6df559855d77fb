"""Cases that could end the interpreter run in child processes, so that a
crash is a failed case and not a dead test run.

A child runs its cases in order and writes "start <n> <case>" before each
and one JSON line with the case's outcome after it, then "done". When it
dies of a signal, the case it had started is recorded as crashed, and a new
child goes on after that case.

An outcome is {"value": repr of the value} (or {"result": True}),
{"raised": exception class name, "text": its first line}, or
{"signal": name}; "printed" holds what the case wrote to standard output."""

import contextlib
import io
import json
import os
import signal
import subprocess
import sys

TESTS_DIR = os.path.dirname(os.path.abspath(__file__))


def _environment():
    return dict(os.environ, PYTHONPATH=os.pathsep.join([TESTS_DIR, os.environ.get("PYTHONPATH", "")]))


def run_children(child_code, workdir):
    """{case: outcome} of the cases that children running `child_code`
    (formatted with `start`, the number of the first case) run in `workdir`."""
    outcomes, start = {}, 0
    while True:
        process = subprocess.run([sys.executable, "-c", child_code.format(start=start)], cwd=workdir,
                                 env=_environment(), capture_output=True, text=True)
        started, finished = None, False
        for line in process.stdout.splitlines():
            if line.startswith("start "):
                started = line.split(" ", 2)[1:]
            elif line == "done":
                finished = True
            elif line.startswith("{"):
                record = json.loads(line)
                outcomes[record.pop("case")] = record
                started = None
        if finished:
            return outcomes
        if started is None:
            raise RuntimeError(f"a child failed outside any case: {process.stderr[-2000:]}")
        died = signal.Signals(-process.returncode).name if process.returncode < 0 else f"exit {process.returncode}"
        outcomes[started[1]] = {"signal": died}
        start = int(started[0]) + 1


def outcome_of(error):
    text = str(error)
    return {"raised": type(error).__name__, "text": text.splitlines()[0] if text else ""}


def run_case(number, case, call):
    """Runs `call` as case `number`, named `case`, writing its start and its
    outcome for the parent."""
    out = sys.__stdout__
    out.write(f"start {number} {case}\n")
    out.flush()
    printed = io.StringIO()
    record = {"case": case}
    try:
        with contextlib.redirect_stdout(printed):
            value = call()
        record["value"] = repr(value)
    except BaseException as error:  # noqa: B902 - StopIteration and the like are outcomes too
        record.update(outcome_of(error))
    record["printed"] = printed.getvalue()
    out.write(json.dumps(record) + "\n")
    out.flush()


def refusal(call):
    """The exception that `call` raises, as (class name, first line of its
    text), or its value when it raises none."""
    try:
        return call()
    except Exception as error:  # noqa: B902 - any refusal is an outcome
        outcome = outcome_of(error)
        return outcome["raised"], outcome["text"]


def says(call, text):
    """What `call` gives (as `refusal` gives it) when native code wrote
    `text` to standard output or error meanwhile; else that and what was
    written. For cases whose native code logs why it refused."""
    import ctypes
    import tempfile

    libc = ctypes.CDLL(None)
    with tempfile.TemporaryFile() as written:
        sys.stdout.flush()
        sys.stderr.flush()
        saved = [os.dup(1), os.dup(2)]
        os.dup2(written.fileno(), 1)
        os.dup2(written.fileno(), 2)
        try:
            outcome = refusal(call)
        finally:
            libc.fflush(None)
            os.dup2(saved[0], 1)
            os.dup2(saved[1], 2)
            os.close(saved[0])
            os.close(saved[1])
        written.seek(0)
        output = written.read().decode(errors="replace")
    return outcome if text in output else (outcome, output)


def finish():
    sys.__stdout__.write("done\n")
    sys.__stdout__.flush()


def run(setup, cases, workdir):
    """{name: outcome} of each case of `cases` ({name: expression}), each
    evaluated after `setup` in a namespace of its own."""
    spec = os.path.join(workdir, "cases.json")
    with open(spec, "w") as file:
        json.dump({"setup": setup, "cases": list(cases.items())}, file)
    return run_children(f"import child_cases; child_cases.snippet_child({spec!r}, {{start}})", workdir)


def check_table(setup, table, workdir):
    """Runs each case of `table` ({name: (expression, expected)}) as `run`
    does and checks its outcome: `expected` is either (exception class name,
    first line of its text) or the repr of the value."""
    outcomes = run(setup, {name: expression for name, (expression, _) in table.items()}, workdir)
    for name, (_, expected) in table.items():
        outcome = outcomes[name]
        assert "signal" not in outcome, f"{name}: ended the interpreter with {outcome['signal']}"
        if isinstance(expected, tuple):
            assert (outcome.get("raised"), outcome.get("text")) == expected, (name, outcome)
        else:
            assert outcome.get("value") == expected, (name, outcome)


def snippet_child(spec, start):
    with open(spec) as file:
        loaded = json.load(file)
    for number, (name, expression) in enumerate(loaded["cases"]):
        if number >= start:
            namespace = {}
            exec(loaded["setup"], namespace)
            run_case(number, name, lambda: eval(expression, namespace))
    finish()
