"""A simulation is safe to use from several Python threads: a step and
every change of what the simulation holds wait for each other, whatever
thread they come from, so threads that step one simulation and add and
remove its assemblies, bodies, joints and listeners meanwhile end with a
whole number of steps and a simulation whose lists agree with its
assemblies. A thread still stepping when the interpreter ends, or when
Ctrl-C ends it, leaves the process to end as Python's own threads do. Each
case runs in a child process of its own, so that a crash is a failed case."""

import json
import signal
import textwrap
import time

import pytest

from conftest import ARM, BUNDLES, child_process, finished, first_line

# A child's start: the example arm in `simulation` with both signal
# listeners and a Python listener that counts each step's first and last
# events; `step(n)` steps and counts, `in_threads` runs calls in threads,
# and `report()` prints what the parent checks.
PRELUDE = f"""
    import json, sys, threading, time
    from korvo import korvo_zan, zan

    korvo_zan.set_log_level("error")

    class Counter(zan.StepEventListener):
        def __init__(self):
            super().__init__(zan.StepEventListener.PRE_COLLIDE | zan.StepEventListener.LAST_STEP)
            self.started = self.ended = 0

        def preCollide(self, time):
            self.started += 1

        def last(self, time):
            self.ended += 1

    class Idle(zan.StepEventListener):
        def post(self, time):
            pass

    def load(simulation):
        result = korvo_zan.load_korvo_file(simulation, {ARM!r}, {BUNDLES!r})
        simulation.add(result.assembly())
        simulation.add(korvo_zan.InputSignalListener(result.assembly()), korvo_zan.InputSignalListener.RECOMMENDED_PRIO)
        simulation.add(korvo_zan.OutputSignalListener(result.assembly(), result.korvo_object()),
                       korvo_zan.OutputSignalListener.RECOMMENDED_PRIO)
        return result

    simulation = globals().get("simulation") or zan.Simulation()
    result = load(simulation)
    arm = result.assembly()
    counter = Counter()
    simulation.add(counter)
    h = simulation.getTimeStep()
    taken, counting = [0], threading.Lock()

    def step(count):
        simulation.stepForward(count)
        with counting:
            taken[0] += count

    failures = []
    threading.excepthook = lambda failed: failures.append(f"{{failed.exc_type.__name__}}: {{failed.exc_value}}")

    def in_threads(*calls):
        threads = [threading.Thread(target=call) for call in calls]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()

    def while_stepping(count, change):
        # `change` over and over in a second thread until `count` steps are
        # done.
        done = threading.Event()
        def steps():
            step(count)
            done.set()
        def changes():
            while not done.is_set():
                change()
        in_threads(steps, changes)

    def until(seconds, call):
        def loop():
            ends = time.monotonic() + seconds
            while time.monotonic() < ends:
                call()
        return loop

    def ids(objects):
        return {{int(o.this) for o in objects}}

    def held(assemblies):
        # The bodies and joints of the assemblies and of those inside them.
        bodies, constraints = set(), set()
        for assembly in assemblies:
            inner_bodies, inner_constraints = held(assembly.getAssemblies())
            bodies |= ids(assembly.getRigidBodies()) | inner_bodies
            constraints |= ids(assembly.getConstraints()) | inner_constraints
        return bodies, constraints

    def report(**more):
        bodies, constraints = held(simulation.getAssemblies())
        steps = simulation.getTimeStamp() / h
        print(json.dumps(dict(
            steps=steps, taken=taken[0], started=counter.started, ended=counter.ended,
            bodies_agree=ids(simulation.getRigidBodies()) == bodies,
            constraints_agree=ids(simulation.getConstraints()) == constraints,
            listeners=len(simulation.getEventListeners()), steps_on=simulation.stepForward(), failures=failures,
            **more)))
"""


def child(script, before=""):
    """A running child that executes `before`, the prelude and `script`."""
    return child_process(textwrap.dedent(before) + textwrap.dedent(PRELUDE) + textwrap.dedent(script))


# case: the script after the prelude, and the listeners the simulation
# holds at its end (the two signal listeners, the counter, and any more).
SHARED = {
    "two threads step at once": ("in_threads(lambda: step(1000), lambda: step(1000)); report()", 3),
    "the assembly removed and added while a thread steps": ("""
        def toggle():
            assert simulation.remove(arm) and simulation.add(arm)
        while_stepping(2000, toggle)
        report()
    """, 3),
    "bodies added and removed while a thread steps": ("""
        def toggle():
            body, inner = zan.RigidBody("loose"), zan.RigidBody("inner")
            assert simulation.add(body) and arm.add(inner)
            body.setPosition((0.0, 0.0, 5.0))
            assert simulation.remove(body) and arm.remove(inner)
        while_stepping(2000, toggle)
        report()
    """, 3),
    "a hinge removed and added while a thread steps": ("""
        hinge = arm.getConstraint("Arm.shoulder")
        def toggle():
            assert arm.remove(hinge) and arm.add(hinge)
            assert simulation.remove(hinge) and simulation.add(hinge)
        while_stepping(2000, toggle)
        report()
    """, 3),
    "a Python listener added and removed while a thread steps": ("""
        kept = Idle()
        def toggle():
            assert simulation.add(Idle()) is True
            (added,) = [l for l in simulation.getEventListeners() if type(l) is Idle]
            assert simulation.remove(added) and simulation.add(kept) and simulation.remove(kept)
        while_stepping(2000, toggle)
        report()
    """, 3),
    "the viewer's frame steps while a thread steps": ("""
        application.setAutoStepping(True, False)
        def frame():
            assert application.frame() is True
            with counting:
                taken[0] += 1
        while_stepping(2000, frame)
        report()
    """, 3),
    "ten threads step and change the simulation for three seconds": ("""
        hinge = arm.getConstraint("Arm.elbow")
        target = result.korvo_object().getObject("yaw_speed")
        def toggle_assembly():
            assert simulation.remove(arm) and simulation.add(arm)
        def toggle_bodies():
            body, inner = zan.RigidBody("loose"), zan.RigidBody("inner")
            assert simulation.add(body) and arm.add(inner)
            assert simulation.remove(body) and arm.remove(inner)
        def toggle_hinge():
            assert arm.remove(hinge) and arm.add(hinge)
        def toggle_listener():
            listener = Idle()
            assert simulation.add(listener) and simulation.remove(listener)
        def read():
            [body.getPosition() for body in simulation.getRigidBodies()]
            [joint.getAngle() for joint in simulation.getConstraints() if isinstance(joint, zan.Hinge)]
            simulation.getDivergedBodies()
            korvo_zan.Signals.getOutputSignals()
        def send():
            signal = korvo_zan.create_object("Physics.Signals.RealInputSignal")
            signal.setDynamic("value", korvo_zan.Any(0.3))
            signal.setDynamic("target", korvo_zan.Any(target))
            korvo_zan.Signals.sendInputSignal(signal)
        in_threads(*[until(3.0, lambda: step(5))] * 3, *[until(3.0, work) for work in (
            toggle_assembly, toggle_bodies, toggle_hinge, toggle_listener, read, send, lambda: step(1))])
        report()
    """, 3),
}
BEFORE = {"the viewer's frame steps while a thread steps": """
    from korvo import zan
    application = zan.ExampleApplication()
    simulation = application.getSimulation()
"""}


@pytest.mark.parametrize("case", list(SHARED))
def test_threads_that_step_and_change_one_simulation_leave_it_whole(case):
    script, listeners = SHARED[case]
    status, out, err = finished(child(script, BEFORE.get(case, "")))
    assert status == 0, (status, err[-3000:])
    seen = json.loads(out.splitlines()[-1])
    assert seen["taken"] > 0 and abs(seen["steps"] - round(seen["steps"])) < 1e-6, seen
    assert round(seen["steps"]) == seen["taken"] == seen["started"] == seen["ended"], seen
    assert seen["bodies_agree"] and seen["constraints_agree"] and seen["steps_on"], seen
    assert seen["listeners"] == listeners and seen["failures"] == [], seen


# A daemon thread steps while the script ends (case: what the main thread
# does once the thread steps; whether the stepped simulation has the Python
# counter).
AT_EXIT = {
    "the script ends": ("time.sleep(0.3)", True),
    "the script ends, native listeners only": ("time.sleep(0.3)", False),
    "the script ends while two threads step": ("threading.Thread(target=lambda: step(10**8), daemon=True).start(); "
                                               "time.sleep(0.3)", True),
    "the script raises": ("time.sleep(0.3); raise SystemExit(3)", True),
}


@pytest.mark.parametrize("case", list(AT_EXIT))
def test_a_thread_stepping_at_exit_leaves_the_interpreter_to_end(case):
    then, with_counter = AT_EXIT[case]
    script = f"""
        if not {with_counter}:
            simulation.remove(counter)
        threading.Thread(target=lambda: step(10**8), daemon=True).start()
        {then}
    """
    for _ in range(3):  # the end can come anywhere in a step
        status, out, err = finished(child(script))
        assert status == (3 if "raises" in case else 0), (status, err[-3000:])
        assert "terminate" not in err and "Fatal" not in err, err[-3000:]


@pytest.mark.parametrize("with_counter", [True, False], ids=["python listener", "native listeners only"])
def test_ctrl_c_while_a_thread_steps_ends_the_script_with_keyboard_interrupt(with_counter):
    for _ in range(3):
        process = child(f"""
            if not {with_counter}:
                simulation.remove(counter)
            threading.Thread(target=lambda: step(10**8), daemon=True).start()
            print("stepping", flush=True)
            time.sleep(60)
        """)
        assert first_line(process) == "stepping\n"
        time.sleep(0.3)
        sent = time.monotonic()
        process.send_signal(signal.SIGINT)
        status, out, err = finished(process)
        assert time.monotonic() - sent < 5.0
        assert status in (-signal.SIGINT, 128 + signal.SIGINT), (status, err[-3000:])
        assert err.rstrip().endswith("KeyboardInterrupt"), err[-3000:]
        assert "terminate" not in err and "Fatal" not in err, err[-3000:]
