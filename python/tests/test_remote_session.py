"""The remote-control session driven from Python: a controller on a local
endpoint hand-shakes, sends joint speeds, and gets the robot's joint angles
back after each step that the script takes, and its sensor values on
request; values that are not finite numbers are refused; the viewer's
input listener and keys."""

import math
import os
import sys

import pytest

import child_cases
from conftest import BUNDLES, ROBOT_ARM
from korvo import korvo_zan, zan

zmq = pytest.importorskip("zmq")
sys.path.insert(0, os.environ.get("KORVO_ZIMO_PYTHON", ""))
wire = pytest.importorskip("Messaging_pb2")



class Session:
    """The robot arm loaded into a simulation with the signal listeners and
    the remote-control listeners, served on an endpoint in tmp_path."""

    def __init__(self, directory):
        korvo_zan.set_log_level("error")
        self.simulation = zan.Simulation()
        self.result = korvo_zan.load_korvo_file(self.simulation, ROBOT_ARM, BUNDLES)
        assembly, scene = self.result.assembly(), self.result.korvo_object()
        self.simulation.add(assembly)
        self.simulation.add(korvo_zan.InputSignalListener(assembly), korvo_zan.InputSignalListener.RECOMMENDED_PRIO)
        self.measure = korvo_zan.OutputSignalListener(assembly, scene)
        self.simulation.add(self.measure, korvo_zan.OutputSignalListener.RECOMMENDED_PRIO)
        self.server = korvo_zan.ZimoServer()
        endpoint = f"ipc://{directory}/zimo.ipc"
        self.server.bind(endpoint)
        self.inputs = korvo_zan.ZimoInputListener(self.server, scene, self.simulation.getTimeStep(), True)
        self.outputs = korvo_zan.ZimoOutputListener(self.server)
        self.simulation.add(self.outputs, korvo_zan.ZimoOutputListener.RECOMMENDED_PRIO)
        self.context = zmq.Context()
        self.client = self.context.socket(zmq.REQ)
        self.client.setsockopt(zmq.LINGER, 0)
        self.client.connect(endpoint)

    def serve_one(self):
        """The host's frame: serve the request that arrived, if any."""
        for _ in range(2000):
            if self.inputs.preFrame(self.simulation.getTimeStamp()):
                return
            self.client.poll(1)
        raise AssertionError("no request arrived")

    def reply(self, reply_class):
        assert self.client.poll(5000), "no reply"
        return reply_class.FromString(self.client.recv())

    def close(self):
        self.client.close()
        self.context.term()
        self.server.terminate()
        korvo_zan.Signals.clearOutputSignals()
        korvo_zan.Signals.popInputSignals()


@pytest.fixture
def session(tmp_path):
    made = Session(tmp_path)
    yield made
    made.close()


def test_a_controller_drives_the_robot_through_a_python_host(session):
    session.client.send(wire.HandshakeInitMessage(messageType=wire.HandshakeInitMessageType,
                                                  version=wire.CURRENT_VERSION).SerializeToString())
    session.serve_one()
    handshake = session.reply(wire.HandshakeMessage)
    assert list(handshake.objects) == ["arm"]
    assert handshake.objects["arm"].controlsInOrder[:2] == ["joint1", "joint2"]

    steps = 30
    for _ in range(steps):
        control = wire.ControlMessage(messageType=wire.ControlMessageType)
        control.objects["arm"].angularVelocities.extend([0.5, 0, 0, 0, 0, 0])
        session.client.send(control.SerializeToString())
        session.serve_one()
        assert session.inputs.is_zimo_signal_available()
        session.simulation.stepForward()  # its last event sends the sensor reply
        sensors = session.reply(wire.SensorMessage)
    angles = sensors.objects["arm"].angleSensors
    elapsed = steps * session.simulation.getTimeStep()
    assert sensors.simVars.simulatedTime == pytest.approx(elapsed)
    assert angles[0] == pytest.approx(0.5 * elapsed, abs=2e-3)
    assert isinstance(session.inputs.getScene(), korvo_zan.Object)


def test_listener_switches_and_the_adapter(session):
    assert session.inputs.is_autostepping_enabled()
    session.inputs.set_autostepping_enabled(False)
    assert not session.inputs.is_autostepping_enabled()
    assert not session.inputs.preFrame(0.0)  # nothing has arrived
    adapter = korvo_zan.OsgZimoAdapter()
    assert not adapter.willSendResetMessage()
    adapter.sendResetMessage()
    assert adapter.willSendResetMessage()
    with pytest.raises(RuntimeError):
        korvo_zan.ZimoServer().bind("no-such-transport://x")


def control(speeds):
    message = wire.ControlMessage(messageType=wire.ControlMessageType)
    message.objects["arm"].angularVelocities.extend(speeds)
    return message.SerializeToString()


def step_under_control(session, speeds, steps):
    for _ in range(steps):
        session.client.send(control(speeds))
        session.serve_one()
        session.simulation.stepForward()
        session.reply(wire.SensorMessage)


def test_a_python_host_answers_sensor_requests_with_the_tools_values(session):
    session.inputs.setSensorRequestCallback(
        lambda time: (session.measure.syncOutputSignals(), session.outputs.last(time)))
    step_under_control(session, [0.0, 0.5, 0.0, 0.0, 0.0, 0.0], 20)
    session.client.send(wire.SensorRequestMessage(messageType=wire.SensorRequestMessageType).SerializeToString())
    session.serve_one()
    tool = session.reply(wire.SensorMessage).objects["arm"].sensors["tool"].sensor
    link6 = session.result.assembly().getRigidBody("Workcell.arm.link6")
    tip = link6.getFrame().transformPointToWorld((0.0, 0.0, 0.05))  # the end of the 0.1 m link
    assert list(tool[0].position.arr) == pytest.approx(tip, abs=1e-9)
    assert math.hypot(tip[0], tip[1]) > 0.15  # joint 2 turned the arm from upright
    assert len(tool[1].rpy.arr) == 3

    def failing(time):
        raise ValueError("no sensors at %g" % time)

    session.inputs.setSensorRequestCallback(failing)
    session.client.send(wire.SensorRequestMessage(messageType=wire.SensorRequestMessageType).SerializeToString())
    session.serve_one()
    assert session.reply(wire.ErrorMessage).errormessage.startswith(
        "Sorry, but your message could not be handled: no sensors at")
    with pytest.raises(TypeError):
        session.inputs.setSensorRequestCallback("not callable")


@pytest.mark.parametrize("refused", [math.nan, math.inf])
def test_a_control_value_that_is_not_a_finite_number_is_refused_and_the_session_goes_on(session, capfd, refused):
    korvo_zan.set_log_level("warn")
    step_under_control(session, [refused, 0.0, 0.0, 0.0, 0.0, 0.0], 5)
    printed = capfd.readouterr().out
    assert f"ControlMessage for robot arm holds {refused}, which is not a finite number - will not propagate " \
           "signal!" in printed
    assert "[error]" not in printed
    step_under_control(session, [0.5, 0.0, 0.0, 0.0, 0.0, 0.0], 30)
    joint1 = session.result.assembly().getAssemblies()[0].getConstraint("Workcell.arm.joint1.mate")
    assert joint1.getAngle() == pytest.approx(0.5 * 30 * session.simulation.getTimeStep(), abs=2e-3)


def test_the_viewer_input_listener_serves_the_controller_from_its_application(session):
    application = zan.ExampleApplication()
    viewer = korvo_zan.OsgZimoInputListener(session.server, session.result.korvo_object(),
                                            session.simulation.getTimeStep(), False)
    assert application.addListener(viewer)
    session.client.send(wire.HandshakeInitMessage(messageType=wire.HandshakeInitMessageType,
                                                  version=wire.CURRENT_VERSION).SerializeToString())
    for _ in range(2000):
        viewer.preFrame(application)
        if session.client.poll(1):
            break
    assert list(session.reply(wire.HandshakeMessage).objects) == ["arm"]
    # It is a ZimoInputListener: that class's members take it, and so does the keyboard listener.
    assert not korvo_zan.ZimoInputListener.is_autostepping_enabled(viewer)
    keys = korvo_zan.ZimoKeyboardEventListener(viewer, application, korvo_zan.OsgZimoAdapter())
    assert keys.keyboard(ord("e"), 0, 0.0, 0.0, True)
    assert viewer.is_autostepping_enabled() and application.getAutoStepping()
    assert isinstance(viewer.getScene(), korvo_zan.Object)


# The keys of a viewer, pressed after the script let go of the adapter or
# the application: the keyboard listener holds its adapter and observes its
# application, so no key reaches an object that is gone. Each case runs in
# a child process (child_cases).
KEYS_SETUP = """
import gc
from korvo import korvo_zan, zan
korvo_zan.set_log_level("off")
held = {"adapter": korvo_zan.OsgZimoAdapter(), "application": zan.ExampleApplication()}
server = korvo_zan.ZimoServer()
keys = korvo_zan.ZimoKeyboardEventListener(korvo_zan.ZimoInputListener(server, None, 0.0, False),
                                           held["application"], held["adapter"])
def press(key, *released):
    for name in released:
        del held[name]
    gc.collect()
    return keys.keyboard(ord(key), 0, 0.0, 0.0, True)
def press_in_a_served_scene(key):
    simulation = zan.Simulation()
    adapter = korvo_zan.OsgZimoAdapter()
    adapter.add_listeners(held["application"], simulation, "ipc://keys.ipc", None, None)
    del adapter
    gc.collect()
    return simulation.keyboard(ord(key), 0, 0.0, 0.0, True)
"""
KEYS = {
    "a reload key after the adapter was released": ("press('3', 'adapter')", "False"),
    "'N' after the adapter was released": ("press('N', 'adapter')", "False"),
    "'e' after the application was released": ("press('e', 'application')", "True"),
    "'e' after both were released": ("press('e', 'adapter', 'application')", "True"),
    "'r' after both were released": ("press('r', 'application', 'adapter')", "False"),
    "a reload key in a scene whose adapter the script released": ("press_in_a_served_scene('1')", "False"),
}


def test_keys_reach_no_adapter_or_application_that_is_gone(tmp_path):
    child_cases.check_table(KEYS_SETUP, KEYS, tmp_path)


# After add_listeners fails to bind, a later call binds the endpoint it is
# given, or raises. Each case runs in a child process.
REBIND_SETUP = """
import socket
import zmq
from korvo import korvo_zan, zan
from child_cases import refusal
korvo_zan.set_log_level("off")
application = zan.ExampleApplication()
adapter = korvo_zan.OsgZimoAdapter()

def free_endpoint():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return f"tcp://127.0.0.1:{probe.getsockname()[1]}"

def bind(endpoint):
    return refusal(lambda: adapter.add_listeners(application, application.getSimulation(), endpoint, None, None))

def taken(endpoint):
    # Whether something is bound there already: a second bind fails.
    other = zmq.Context.instance().socket(zmq.REP)
    try:
        other.bind(endpoint)
        return False
    except zmq.ZMQError:
        return True
    finally:
        other.close(0)

good, busy = free_endpoint(), free_endpoint()
holder = zmq.Context.instance().socket(zmq.REP)
holder.bind(busy)
"""
REBIND = {
    "a good endpoint after one that is no endpoint": (
        "[bind('tcp://127.0.0.1:notaport')[0], bind(good), taken(good)]", "['RuntimeError', None, True]"),
    "a good endpoint after one in use": ("[bind(busy)[0], bind(good), taken(good)]", "['RuntimeError', None, True]"),
    "two failures, then a good endpoint": (
        "[bind(busy)[0], bind('nothing')[0], bind(good), taken(good)]", "['RuntimeError', 'RuntimeError', None, True]"),
    "a later call keeps the bound server": ("[bind(good), bind(busy), taken(good)]", "[None, None, True]"),
}


def test_a_failed_bind_leaves_the_next_call_to_bind(tmp_path):
    child_cases.check_table(REBIND_SETUP, REBIND, tmp_path)
