"""A process forked while other threads step (os.fork, or multiprocessing
with its default start method on Linux) goes on in the child: the child
loads a model, adds its signal listeners, steps and ends, whatever the
parent's threads held when it forked."""

import json

from conftest import BUNDLES, child_process, finished

# Three threads step a model each with both signal listeners, which take
# the signal queues' lock in every step, while the main thread forks fifty
# times; each child loads a model of its own, adds its input signal
# listener, steps once and leaves the interpreter the ordinary way. A child that has
# not ended after ten seconds is killed and counted; the third ends the
# forking.
SCRIPT = f"""
import json, os, signal, sys, threading, time
from korvo import korvo_zan, zan

korvo_zan.set_log_level("error")
MODEL = '''Test is Physics3D.System:
    disc is Physics3D.Bodies.RigidBody:
        axle is Physics3D.Charges.MateConnector
    hinge is Physics3D.Interactions.Hinge:
        charges: [disc.axle]
    angle is Physics3D.Signals.HingeAngleOutput:
        hinge: hinge
'''

def loaded():
    simulation = zan.Simulation()
    result = korvo_zan.load_korvo_string(simulation, MODEL, {BUNDLES!r})
    simulation.add(result.assembly())
    simulation.add(korvo_zan.InputSignalListener(result.assembly()), korvo_zan.InputSignalListener.RECOMMENDED_PRIO)
    simulation.add(korvo_zan.OutputSignalListener(result.assembly(), result.korvo_object()),
                   korvo_zan.OutputSignalListener.RECOMMENDED_PRIO)
    return simulation, result

stop = threading.Event()

def stepping():
    simulation, result = loaded()
    while not stop.is_set():
        simulation.stepForward(1)

threads = [threading.Thread(target=stepping, daemon=True) for _ in range(3)]
for thread in threads:
    thread.start()
time.sleep(0.2)
hung = forks = 0
while forks < 50 and hung < 3:
    forks += 1
    child = os.fork()
    if child == 0:
        simulation, result = loaded()
        simulation.stepForward(1)
        sys.exit(0)
    deadline = time.monotonic() + 10
    while os.waitpid(child, os.WNOHANG) == (0, 0):
        if time.monotonic() > deadline:
            os.kill(child, signal.SIGKILL)
            os.waitpid(child, 0)
            hung += 1
            break
        time.sleep(0.002)
stop.set()
for thread in threads:
    thread.join()
print(json.dumps({{"forks": forks, "hung": hung}}))
"""


def test_children_forked_while_three_threads_step_all_finish():
    status, out, err = finished(child_process(SCRIPT), timeout=120)
    assert status == 0, err[-3000:]
    assert json.loads(out.splitlines()[-1]) == {"forks": 50, "hung": 0}
