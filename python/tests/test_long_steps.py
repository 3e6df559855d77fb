"""A step from Python returns the engine's answer, and the engine works
without the interpreter lock: other Python threads run while a long
stepForward call steps, Python step listeners still run in every step, and
Ctrl-C ends the call with KeyboardInterrupt after a whole step. The cases
with threads and signals run in child processes."""

import json
import signal
import textwrap
import time

import pytest

from conftest import ARM, BUNDLES, child_process
from korvo import korvo_zan, zan

# A child's start: the example arm with both signal listeners, and a Python
# listener that counts the steps' first and last events and the threads
# they ran on.
ARM_WITH_LISTENERS = f"""
    import json, threading, time
    from korvo import korvo_zan, zan

    class Counter(zan.StepEventListener):
        def __init__(self):
            super().__init__(zan.StepEventListener.PRE_COLLIDE | zan.StepEventListener.LAST_STEP)
            self.started = self.ended = 0
            self.threads = set()

        def preCollide(self, time):
            self.started += 1
            self.threads.add(threading.get_ident())

        def last(self, time):
            self.ended += 1

    korvo_zan.set_log_level("error")
    simulation = zan.Simulation()
    result = korvo_zan.load_korvo_file(simulation, {ARM!r}, {BUNDLES!r})
    simulation.add(result.assembly())
    simulation.add(korvo_zan.InputSignalListener(result.assembly()), korvo_zan.InputSignalListener.RECOMMENDED_PRIO)
    simulation.add(korvo_zan.OutputSignalListener(result.assembly(), result.korvo_object()),
                   korvo_zan.OutputSignalListener.RECOMMENDED_PRIO)
    counter = Counter()
    if WITH_COUNTER:
        simulation.add(counter)
    step = simulation.getTimeStep()
"""


def child(script, with_counter=True):
    """A running child that executes the arm's start and then `script`."""
    return child_process(f"WITH_COUNTER = {with_counter}\n" + textwrap.dedent(ARM_WITH_LISTENERS) +
                         textwrap.dedent(script))


def outcome(process):
    out, err = process.communicate(timeout=60)
    assert process.returncode == 0, (process.returncode, err)
    return json.loads(out.splitlines()[-1])


def test_other_threads_run_during_a_long_step_and_the_listeners_in_every_step():
    seen = outcome(child("""
        begun = time.perf_counter()
        simulation.stepForward(100)
        count = max(100, round(1.0 / ((time.perf_counter() - begun) / 100)))  # about a second
        ticks, done = [0], threading.Event()

        def tick():
            while not done.is_set():
                ticks[0] += 1
                time.sleep(0.005)

        ticker = threading.Thread(target=tick)
        ticker.start()
        time.sleep(0.05)
        # A busy machine may have slowed the measure above: a call that
        # ended too soon to tell is made again, twice as long.
        total = 100
        for _ in range(4):
            before, begun = ticks[0], time.perf_counter()
            sound = simulation.stepForward(count)
            seconds, during = time.perf_counter() - begun, ticks[0] - before
            total += count
            if seconds > 0.5:
                break
            count *= 2
        done.set()
        ticker.join()
        print(json.dumps({"seconds": seconds, "ticks": during, "sound": sound, "count": total,
                          "started": counter.started, "ended": counter.ended,
                          "main": list(counter.threads) == [threading.get_ident()]}))
    """))
    assert seen["seconds"] > 0.5, seen  # long enough to tell
    assert seen["ticks"] >= 10, seen
    assert seen["sound"] is True
    assert seen["started"] == seen["ended"] == seen["count"] and seen["main"], seen


@pytest.mark.parametrize("with_counter", [True, False], ids=["python listener", "native listeners only"])
def test_ctrl_c_ends_a_long_step_after_a_whole_step(with_counter):
    process = child("""
        print("stepping", flush=True)
        try:
            simulation.stepForward(150000)
            print(json.dumps({"interrupted": False}))
        except KeyboardInterrupt:
            caught = time.monotonic()
            steps = simulation.getTimeStamp() / step
            # The step's post events ran: the yaw angle measured is the engine's.
            measured = {s.getDynamic("source").asObject().getName(): s for s in korvo_zan.Signals.getOutputSignals()}
            angles = [measured["Arm.yaw_angle"].getNumber("value.value"),
                      result.assembly().getConstraint("Arm.yaw").getAngle()]
            print(json.dumps({"interrupted": True, "caught": caught, "steps": steps, "angles": angles,
                              "steps_on": simulation.stepForward()}))
    """, with_counter)
    assert process.stdout.readline() == "stepping\n"
    time.sleep(0.3)
    sent = time.monotonic()
    process.send_signal(signal.SIGINT)
    seen = outcome(process)
    assert seen["interrupted"], "the steps ended before the signal came"
    assert seen["caught"] - sent < 1.0, seen
    assert seen["steps"] > 0 and abs(seen["steps"] - round(seen["steps"])) < 1e-6, seen
    measured, engine = seen["angles"]
    assert measured == engine and seen["steps_on"], seen


def test_a_keyboard_interrupt_in_a_listener_ends_the_call_after_its_step(simulation):
    h = simulation.getTimeStep()

    class Interrupting(zan.StepEventListener):
        def __init__(self):
            super().__init__(zan.StepEventListener.PRE_COLLIDE | zan.StepEventListener.POST_STEP)
            self.posts = 0

        def preCollide(self, time):
            if abs(time - 2 * h) < h / 2:
                raise KeyboardInterrupt

        def post(self, time):
            self.posts += 1

    listener = Interrupting()
    simulation.add(listener)
    with pytest.raises(KeyboardInterrupt):
        simulation.stepForward(10)
    assert listener.posts == 3  # the third step was finished
    assert simulation.getTimeStamp() == pytest.approx(3 * h)
    assert simulation.stepForward() is True  # and the simulation steps on
    assert listener.posts == 4


def test_step_forward_tells_a_failed_step_and_the_bodies_that_diverged(simulation):
    runaway = zan.RigidBody("runaway")
    simulation.add(runaway)
    assert simulation.stepForward() is True
    assert simulation.getDivergedBodies() == []
    runaway.setVelocity((1e6, 0.0, 0.0))  # the engine's top speed: gravity takes the body past it
    assert simulation.stepForward() is False
    assert [body.getName() for body in simulation.getDivergedBodies()] == ["runaway"]
    assert runaway.getVelocity() == (0.0, 0.0, 0.0)  # put back, at rest
    assert simulation.stepForward(3) is True and simulation.getDivergedBodies() == []
    runaway.setVelocity((1e6, 0.0, 0.0))
    assert simulation.stepForward(3) is False  # one failed step fails the call
    assert simulation.getDivergedBodies() == []  # the last step was sound


def test_a_thread_sends_and_reads_signals_while_another_steps():
    seen = outcome(child("""
        target = result.korvo_object().getObject("yaw_speed")
        done, sent, read = threading.Event(), [0], [0]

        def drive():
            while not done.is_set():
                made = korvo_zan.create_object("Physics.Signals.RealInputSignal")
                made.setDynamic("value", korvo_zan.Any(0.6))
                made.setDynamic("target", korvo_zan.Any(target))
                korvo_zan.Signals.sendInputSignal(made)
                read[0] += len(korvo_zan.Signals.getOutputSignals())
                sent[0] += 1

        driver = threading.Thread(target=drive)
        driver.start()
        sound = simulation.stepForward(20000)
        done.set()
        driver.join()
        print(json.dumps({"sent": sent[0], "read": read[0], "sound": sound}))
    """, False))
    assert seen["sent"] > 0 and seen["read"] > 0 and seen["sound"], seen
