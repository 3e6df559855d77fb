"""The viewer's frame loop from Python, on the virtual X display that ctest
runs this file under: a listener written in Python is called every frame,
the loop builds its scene by itself, lets other threads run (one may stop
it) and ends with KeyboardInterrupt on Ctrl-C; a screenshot of a size the
display cannot draw is refused, never reported as written. Each case runs
in a child process of its own, so that a crash is a failed case."""

import json
import os
import signal
import textwrap
import time

import pytest

from conftest import ARM, BUNDLES, child_process, finished, first_line

pytestmark = pytest.mark.skipif(not os.environ.get("DISPLAY"), reason="needs an X display: run under xvfb-run")

# A child's start: an application whose scene builder loads the example arm,
# and a Python listener that counts the frames and can act in one.
PRELUDE = f"""
    import json, signal, sys, threading, time
    from korvo import korvo_zan, zan

    # Ctrl-C as in a terminal, even where the tests were started with SIGINT
    # ignored (as a shell starts a job in the background).
    signal.signal(signal.SIGINT, signal.default_int_handler)

    korvo_zan.set_log_level("error")
    application = zan.ExampleApplication()
    built = []

    def build(app):
        result = korvo_zan.load_korvo_file(app.getSimulation(), {ARM!r}, {BUNDLES!r})
        app.getSimulation().add(result.assembly())
        built.append(result)

    application.setSceneBuilder(build)
    application.setAutoStepping(True, False)

    class Frames(zan.ExampleApplicationListener):
        def __init__(self, at=None):
            super().__init__()
            self.before = self.after = 0
            self.at = at or {{}}

        def preFrame(self, app):
            self.before += 1
            self.at.get(self.before, lambda: None)()

        def postFrame(self, app):
            self.after += 1

    def report(**more):
        simulation = application.getSimulation()
        print(json.dumps(dict(before=frames.before, after=frames.after, built=len(built),
                              steps=simulation.getTimeStamp() / simulation.getTimeStep(), **more)), flush=True)
"""


def child(script):
    return child_process(textwrap.dedent(PRELUDE) + textwrap.dedent(script))


def outcome(process):
    status, out, err = finished(process, timeout=60)
    assert status == 0, (status, err[-3000:])
    return json.loads(out.splitlines()[-1]), out + err


def assert_stepped_in_each_frame(seen, interrupted=False):
    """Each frame called both hooks and stepped, except a last one that a
    stop ended before its step; an interrupt may have cut short the Python
    code of one hook in it."""
    assert seen["before"] > 0 and abs(seen["before"] - seen["after"]) <= int(interrupted), seen
    assert max(seen["before"], seen["after"]) - 1 <= round(seen["steps"]) <= max(seen["before"], seen["after"]), seen


LOOPS = {
    # case: (script after the prelude, what its report holds beside the frames)
    "a timer thread stops the loop": ("""
        frames = Frames()
        assert application.addListener(frames)
        threading.Timer(0.5, lambda: application.stop(7)).start()
        begun = time.monotonic()
        report(status=application.run(), seconds=time.monotonic() - begun)
    """, {"status": 7}),
    "a listener stops the loop in its tenth frame": ("""
        frames = Frames({10: lambda: application.stop(3)})
        assert application.addListener(frames)
        report(status=application.run())
    """, {"status": 3, "before": 10}),
    "a listener's error is logged and the loop goes on": ("""
        def fail():
            raise ValueError("frame three failed")
        frames = Frames({3: fail, 6: lambda: application.stop()})
        assert application.addListener(frames)
        report(status=application.run())
    """, {"status": 0, "before": 6}),
    "frames from Python without the loop call the listener": ("""
        application.loadScene()
        frames = Frames()
        assert application.addListener(frames)
        stepped = [application.frame() for _ in range(5)]
        report(stepped=stepped)
    """, {"stepped": [True] * 5, "before": 5}),
    "a listener the script lets go of is kept while the application holds it": ("""
        application.loadScene()
        assert application.addListener(Frames({2: lambda: seen.append(True)}))
        seen = []
        import gc
        gc.collect()
        frames = Frames()
        application.addListener(frames)
        [application.frame() for _ in range(3)]
        report(seen=seen)
    """, {"seen": [True], "before": 3}),
}


@pytest.mark.parametrize("case", list(LOOPS))
def test_the_frame_loop_calls_python_listeners_every_frame(case):
    script, expected = LOOPS[case]
    seen, printed = outcome(child(script))
    assert seen["built"] == 1, seen
    assert_stepped_in_each_frame(seen)
    assert {key: seen[key] for key in expected} == expected, seen
    assert seen.get("seconds", 0) < 5, seen
    if "error" in case:
        assert "An application listener failed in preFrame: frame three failed" in printed


@pytest.mark.parametrize("in_listener", [False, True], ids=["between frames", "inside a Python listener"])
def test_ctrl_c_ends_the_frame_loop_at_the_next_frame(in_listener):
    # Counted in frames, not seconds, so that a slow machine cannot fail it:
    # a thread sends the process SIGINT, as Ctrl-C does, noting how many
    # frames had begun; the loop ends in the frame after that one at most.
    process = child(f"""
        import os

        class Slow(Frames):
            def preFrame(self, app):
                super().preFrame(app)
                if {in_listener}:
                    time.sleep(0.05)
        frames = Slow()
        application.addListener(frames)
        sent = []

        def interrupt():
            while frames.before < 5:
                time.sleep(0.01)
            sent.append(frames.before)
            os.kill(os.getpid(), signal.SIGINT)

        threading.Thread(target=interrupt, daemon=True).start()
        try:
            application.run()
            report(interrupted=False)
        except KeyboardInterrupt:
            report(interrupted=True, sent=sent[0])
    """)
    seen, _ = outcome(process)
    assert seen["interrupted"] and seen["before"] <= seen["sent"] + 1, seen
    assert_stepped_in_each_frame(seen, interrupted=True)


# case: (width, height, whether the picture is written)
SCREENSHOTS = {
    "a small picture": (16, 16, True),
    "the default size": (800, 600, True),
    "no pixels": (0, 10, False),
    "a side longer than the display draws": (1, 100000, False),
    "more pixels than the display draws": (20000, 20000, False),
    "more pixels than an image holds": (50000, 50000, False),
}


@pytest.mark.parametrize("case", list(SCREENSHOTS))
def test_a_screenshot_the_display_cannot_draw_is_refused(case, tmp_path):
    width, height, written = SCREENSHOTS[case]
    path = tmp_path / "shot.png"
    seen, printed = outcome(child(f"""
        frames = Frames()
        application.loadScene()
        report(written=application.writeScreenshot({str(path)!r}, {width}, {height}))
    """))
    assert seen["written"] is written and path.exists() is written, (seen, printed[-2000:])
    if not written:
        assert f"An image of {width} x {height} pixels cannot be drawn: " in printed, printed[-2000:]


@pytest.mark.parametrize("call", ["application.run()", "application.loadScene()"])
def test_ctrl_c_while_the_scene_builds_ends_the_call_with_keyboard_interrupt(call):
    # A load takes seconds on a busy machine, so Ctrl-C often comes while the
    # scene builds: it ends the call then too, and no frame follows.
    process = child(f"""
        def slow_build(app):
            print("building", flush=True)
            time.sleep(60)
            build(app)
        application.setSceneBuilder(slow_build)
        frames = Frames()
        application.addListener(frames)
        try:
            {call}
            report(interrupted=False)
        except KeyboardInterrupt:
            report(interrupted=True)
    """)
    assert first_line(process) == "building\n"
    process.send_signal(signal.SIGINT)
    seen, printed = outcome(process)
    assert seen["interrupted"] and seen["before"] == 0 and seen["built"] == 0, (seen, printed[-2000:])
    assert "Building the scene failed" not in printed
