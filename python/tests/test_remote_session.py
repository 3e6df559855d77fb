"""The remote-control session driven from Python: a controller on a local
endpoint hand-shakes, sends joint speeds, and gets the robot's joint angles
back after each step that the script takes."""

import os
import sys

import pytest

from conftest import BUNDLES, SOURCE_DIR
from korvo import korvo_zan, zan

zmq = pytest.importorskip("zmq")
sys.path.insert(0, os.environ.get("KORVO_ZIMO_PYTHON", ""))
wire = pytest.importorskip("Messaging_pb2")

ROBOT_ARM = str(SOURCE_DIR / "examples" / "models" / "robot_arm.korvo")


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
        self.simulation.add(korvo_zan.OutputSignalListener(assembly, scene),
                            korvo_zan.OutputSignalListener.RECOMMENDED_PRIO)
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
