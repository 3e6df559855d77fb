"""The output signals of a loaded model as the Python examples read them,
from the queue that the output signal listener fills after every step:
each output's name below the model, the kind of its value (the name of the
value's class, such as "AngleValue") and its numbers, one for a real value,
three for a vector or a rotation's roll, pitch and yaw. UNITS gives the
unit of each kind that has one, as korvo_simulate's CSV header names it."""

from typing import NamedTuple

from korvo import korvo_zan

UNITS = {
    "AngleValue": "rad", "AngularVelocity1DValue": "rad/s", "DistanceValue": "m", "Velocity1DValue": "m/s",
    "Force1DValue": "N", "Torque1DValue": "N m", "Position3DValue": "m", "RPYvalue": "rad",
    "Velocity3DValue": "m/s", "AngularVelocity3DValue": "rad/s", "Acceleration3DValue": "m/s^2",
    "AngularAcceleration3DValue": "rad/s^2", "Force3DValue": "N", "Torque3DValue": "N m",
}


class Output(NamedTuple):
    name: str
    kind: str
    numbers: tuple


def measured(model):
    """The outputs in the queue that carry a value, in queue order."""
    found = []
    for signal in korvo_zan.Signals.getOutputSignals():
        source, value = signal.getDynamic("source"), signal.getDynamic("value")
        if not source.isObject() or not value.isObject() or value.asObject() is None:
            continue
        name = source.asObject().getName().removeprefix(model.getName() + ".")
        kind = value.asObject().getTypeList()[-1].rsplit("::", 1)[-1]
        held = value.asObject().getDynamic("value")
        if held.isReal():
            numbers = (held.asReal(),)
        else:
            numbers = tuple(held.asObject().getNumber(axis) for axis in "xyz")
        found.append(Output(name, kind, numbers))
    return found
