"""Many simulations the way one runs them: a parameter sweep of the robot
arm of examples/models/arm.korvo, one run per turret speed, each run a call
of `run_arm(speed)` that loads the model into a simulation of its own, steps
it and returns numbers. A simulation never crosses a process (none pickles):
each worker loads its own, and only the speed goes out and the numbers come
back. The runs go to a pool of worker processes
(concurrent.futures.ProcessPoolExecutor) and, where Dask's distributed
scheduler is installed (Debian's python3-distributed), to a Dask cluster on
this machine as well. Past one machine, the same `run_arm` goes to the
workers of a Dask cluster that spans several: start `dask scheduler` on
one, `dask worker <scheduler address>` on each of the others (each with
Korvo installed), and hand `Client("<scheduler address>")` to `on_dask`.

    PYTHONPATH=build/python /usr/bin/python3 examples/sweep.py [--runs 32] [--workers 4] [--seconds 1]

Stepping is deterministic, so a run gives the same bits in any process:
--json prints every run's numbers, in each way, for a program to compare.
"""

import concurrent.futures
import json
import pathlib

import korvo
from command_line import parser, run
from korvo import korvo_zan, zan

ARM = str(pathlib.Path(__file__).resolve().parent / "models" / "arm.korvo")


def run_arm(speed, seconds=1.0, bundles=None):
    """Steps the arm for `seconds` with its turret turning at `speed` rad/s:
    (turret angle in rad, where the crate ends up as x, y, z in m)."""
    korvo_zan.set_log_level("error")
    simulation = zan.Simulation()
    result = korvo_zan.load_korvo_file(simulation, ARM, bundles or korvo.bundle_path())
    if result.errors():
        raise RuntimeError(f"{len(result.errors())} error(s) in {ARM}")
    simulation.add(result.assembly())
    turret = result.assembly().getConstraint("Arm.yaw")
    turret.getMotor1D().setSpeed(speed)
    simulation.stepForward(round(seconds / simulation.getTimeStep()))
    crate = result.assembly().getRigidBody("Arm.crate")
    return (turret.getAngle(), *crate.getPosition())


def speeds(runs):
    """`runs` turret speeds from -1.5 to 1.5 rad/s."""
    return [-1.5 + 3.0 * i / max(runs - 1, 1) for i in range(runs)]


def in_processes(runs, workers, seconds):
    with concurrent.futures.ProcessPoolExecutor(max_workers=workers) as pool:
        return list(pool.map(run_arm, speeds(runs), [seconds] * runs))


def on_dask(client, runs, seconds):
    """The sweep on the workers of a Dask cluster, through its client."""
    futures = client.map(run_arm, speeds(runs), [seconds] * runs, pure=False)
    return client.gather(futures)


def on_local_dask(runs, workers, seconds):
    """The sweep on a Dask cluster of this machine; None without Dask."""
    try:
        from dask.distributed import Client, LocalCluster
    except ImportError:
        return None
    with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=None) as cluster:
        with Client(cluster) as client:
            return on_dask(client, runs, seconds)


def main():
    arguments = parser("Runs the robot arm once per turret speed, in worker processes and on a Dask cluster.",
                       korvo.__version__)
    arguments.add_argument("--runs", type=int, default=32, help="how many speeds (default: 32)")
    arguments.add_argument("--workers", type=int, default=4, help="worker processes each way (default: 4)")
    arguments.add_argument("--seconds", type=float, default=1.0, help="simulated time of a run (default: 1)")
    arguments.add_argument("--json", action="store_true", help="print every run's numbers as JSON")
    parsed = arguments.parse_args()
    results = {"processes": in_processes(parsed.runs, parsed.workers, parsed.seconds),
               "dask": on_local_dask(parsed.runs, parsed.workers, parsed.seconds)}
    if parsed.json:
        print(json.dumps({"speeds": speeds(parsed.runs), **results}))
        return 0
    print(f"{'speed [rad/s]':>13}  {'turret [rad]':>12}  {'crate x, y, z [m]':>24}")
    for speed, (angle, *crate) in zip(speeds(parsed.runs), results["processes"]):
        print(f"{speed:13.3f}  {angle:12.3f}  {', '.join(f'{x:.3f}' for x in crate):>24}")
    if results["dask"] is None:
        print("Dask's distributed scheduler is not installed: the runs went to worker processes only.")
    else:
        print(f"On Dask: {'the same' if results['dask'] == results['processes'] else 'different'} numbers.")
    return 0


if __name__ == "__main__":
    run(main)
