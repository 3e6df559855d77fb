#!/usr/bin/env python3
"""A remote controller for zimo_server: hand-shakes, prints the robots with
their controls and sensors, drives every robot's joints for a few seconds,
one control request per simulation step, and prints the sensor values it
gets back. Then it asks for the sensors once more without stepping.

    zimo_controller.py [endpoint] [seconds]

The endpoint defaults to tcp://127.0.0.1:5555 and the time to three
seconds. The messages are those of zimo/Messaging.proto, through the
module the build generates from it (build/examples/python/Messaging_pb2.py;
set KORVO_ZIMO_PYTHON to another directory that holds it).
"""

import math
import os
import sys

import zmq

from command_line import parser, run

sys.path.insert(0, os.environ.get("KORVO_ZIMO_PYTHON",
                                   os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                "..", "build", "examples", "python")))
import Messaging_pb2 as wire  # noqa: E402
from korvo_version import __version__  # noqa: E402

VALUE_TYPES = {number: name for name, number in wire.ValueType.items()}
REPLY_TIMEOUT_MS = 10000


def request(socket, message, reply_class, reply_kind):
    """Sends one message and returns the reply, which must be of reply_kind,
    decoded as reply_class."""
    socket.send(message.SerializeToString())
    if not socket.poll(REPLY_TIMEOUT_MS):
        raise RuntimeError("the server did not answer")
    frame = socket.recv()
    kind = wire.Message.FromString(frame).messageType
    if kind == wire.ErrorMessageType:
        raise RuntimeError("the server refused: " + wire.ErrorMessage.FromString(frame).errormessage)
    if kind != reply_kind:
        raise RuntimeError("unexpected reply of kind %d" % kind)
    return reply_class.FromString(frame)


def types(numbers):
    return ", ".join(VALUE_TYPES.get(number, str(number)) for number in numbers)


def print_handshake(handshake):
    print("time step %.4f s, control type %s" % (handshake.simSettings.timeStep, types([handshake.controlType])))
    for name in sorted(handshake.objects):
        robot = handshake.objects[name]
        print("robot %s" % name)
        for control, kind in zip(robot.controlsInOrder, robot.controlTypesInOrder):
            print("  control %s: %s" % (control, types([kind])))
        for sensor, kind in zip(robot.jointSensorsInOrder, robot.jointSensors):
            print("  joint sensor %s: %s" % (sensor, types([kind])))
        if robot.objectSensors:
            print("  object sensors: %s" % types(robot.objectSensors))
        for sensor in sorted(robot.sensors):
            print("  sensor %s: %s" % (sensor, types(robot.sensors[sensor].types)))
        for event in sorted(robot.controlEvents):
            print("  control event %s: %s" % (event, types([robot.controlEvents[event]])))


def control_for(handshake, time):
    """Speeds for every angular-velocity control: each joint swings at its own
    pace. Controls of other kinds are held at 0; every control event is
    switched on after the first second."""
    message = wire.ControlMessage(messageType=wire.ControlMessageType)
    for name, robot in handshake.objects.items():
        entry = message.objects[name]
        for index, kind in enumerate(robot.controlTypesInOrder):
            speed = 0.4 * math.sin(0.8 * math.pi * time + index)
            if kind == wire.AngularVelocity1D:
                entry.angularVelocities.append(speed)
            elif kind == wire.Angle:
                entry.angles.append(0.0)
            elif kind == wire.Torque1D:
                entry.torques.append(0.0)
        for event in robot.controlEvents:
            entry.controlEvents[event] = time >= 1.0
    return message


def sensor_text(sensor):
    value = sensor.WhichOneof("value")
    held = getattr(sensor, value)
    if hasattr(held, "arr"):
        return "%s (%s)" % (value, ", ".join("%.3f" % x for x in held.arr))
    return "%s %.3f" % (value, held)


def print_sensors(sensors):
    for name in sorted(sensors.objects):
        robot = sensors.objects[name]
        print("t = %.3f s  %s angles %s" % (sensors.simVars.simulatedTime, name,
                                           " ".join("%.3f" % a for a in robot.angleSensors)))
        for sensor in sorted(robot.sensors):
            print("    %s: %s" % (sensor, "; ".join(sensor_text(s) for s in robot.sensors[sensor].sensor)))


def main():
    arguments = parser("A remote controller for zimo_server: drives every robot's joints, one control request a "
                       "step, and prints the sensor values it gets back.", __version__)
    arguments.add_argument("endpoint", nargs="?", default="tcp://127.0.0.1:5555",
                           help="the server's ZeroMQ endpoint (default: tcp://127.0.0.1:5555)")
    arguments.add_argument("seconds", nargs="?", type=float, default=3.0,
                           help="how long to drive the robots, in simulated seconds (default: 3)")
    parsed = arguments.parse_args()
    endpoint, seconds = parsed.endpoint, parsed.seconds
    context = zmq.Context()
    socket = context.socket(zmq.REQ)
    socket.setsockopt(zmq.LINGER, 0)
    socket.connect(endpoint)
    try:
        handshake = request(socket, wire.HandshakeInitMessage(messageType=wire.HandshakeInitMessageType,
                                                              version=wire.CURRENT_VERSION),
                            wire.HandshakeMessage, wire.HandshakeMessageType)
        print_handshake(handshake)
        step = handshake.simSettings.timeStep
        steps = int(round(seconds / step))
        for index in range(steps):
            sensors = request(socket, control_for(handshake, index * step), wire.SensorMessage,
                              wire.SensorMessageType)
            if (index + 1) % int(round(0.5 / step)) == 0:
                print_sensors(sensors)
        request_only = request(socket, wire.SensorRequestMessage(messageType=wire.SensorRequestMessageType),
                               wire.SensorMessage, wire.SensorMessageType)
        print("a sensor request without a step: t = %.3f s" % request_only.simVars.simulatedTime)
    finally:
        socket.close()
        context.term()
    return 0


if __name__ == "__main__":
    run(main)
