#!/usr/bin/env python3
"""Writes the fuzz targets' deep seeds: long and deeply nested inputs that take
seconds each under the sanitizers (chains of thousands of models, names and
expressions of tens of thousands of tokens, blocks 256 deep, systems nested
hundreds deep, robots of hundreds of links, scenes of deep assemblies, frames
of thousands of objects).

They are made, not kept: each is a few lines here, where the input itself is
tens of thousands of lines that would bury the code in every view of the tree.

    deep_seeds.py <folder>

writes <folder>/<target>-deep/<seed> for every target that has deep seeds and
prints nothing. The bytes are the same on every run.
"""

import os
import struct
import sys


# ---------------------------------------------------------------- model text

def deep_member_types():
    """3,001 models, each holding a member of the model before it."""
    lines = ["M0:", "    x is Int: 1"]
    for i in range(1, 3001):
        lines += [f"M{i}:", f"    c is M{i - 1}"]
    return lines


def dotted_target():
    """A member path of 30,002 segments through two models that hold each other."""
    path = "m" + ".b.a" * 15000 + ".v"
    return ["A:", "    b is B", "    v is Int: 1", "B:", "    a is A", "M:", "    m is A",
            f"    {path}: 2"]


def dotted_names(first, second):
    """A type name of 20,000 segments, then a second long dotted line."""
    return ["M:", "    x is " + ".".join(["a"] * 20000), second]


def dotted_type_and_value():
    return dotted_names("a", "    y is Int: " + ".".join(["a"] * 20000))


def long_dotted_names():
    return dotted_names("a", "    " + ".".join(["b"] * 20000) + ": 1")


def inheritance_chain():
    """3,000 models, each inheriting the one before and reading its member."""
    lines = ["M0:", "    x0 is Int: 0"]
    for i in range(1, 3000):
        lines += [f"M{i} is M{i - 1}:", f"    x{i} is Int: x{i - 1} + 1"]
    return lines


def member_chain():
    """2,200 models, each holding the one before, and a value set 2,100 members down."""
    lines = ["L0:", "    x is Int: 0"]
    for i in range(1, 2200):
        lines += [f"L{i}:", f"    s is L{i - 1}", f"    x is Int: {i}"]
    lines.append("    " + "s." * 2100 + "x: -1")
    return lines


def nested_blocks():
    """Blocks nested 256 deep, four spaces a level."""
    lines = ["M:"] + [" " * (4 * (i + 1)) + f"a{i}:" for i in range(255)]
    lines.append(" " * (4 * 256) + "v is Real: 1")
    return lines


def long_chains():
    """A sum of 20,001 terms, and a chain of 2,000 calls."""
    return ["M:", "    v is Int: " + " + ".join(["1"] * 20001),
            "    w is Int: m" + ".f(1)" * 2000]


def nested_systems(count, comment=()):
    """Physics3D systems nested `count` deep, each with a box 2 m above the one below."""
    lines = list(comment)
    for i in range(count):
        lines.append(f"L{i} is Physics3D.System:")
        if i:
            lines.append(f"    s is L{i - 1}")
        lines += ["    b is Physics3D.Bodies.RigidBody:",
                  f"        kinematics.local_transform.position.z: {2 * i}",
                  "        shape is Physics3D.Charges.Box"]
    return lines


DEEP_SYSTEMS_COMMENT = (
    "# Systems nested 300 deep, each with a body 2 m above the one below (like",
    "# the nested systems of bench/NestedSystemsModel.h): every step places",
    "# bodies that sit under a chain of 300 frames. Deeper nests are the",
    "# benchmark's; a seed stays well inside the target's time-out.",
)


def text(lines):
    return ("\n".join(lines) + "\n").encode()


# ------------------------------------------------------- robot descriptions

INERTIAL = ('<inertial><mass value="{mass}"/><inertia ixx="{i}" ixy="0" ixz="0" iyy="{i}" iyz="0" izz="{i}"/>'
            "</inertial>")


def serial_chain():
    """A serial arm of 500 links on revolute joints."""
    link = ('  <link name="l{n}">' + INERTIAL.format(mass=1, i=0.01) +
            '<collision><geometry><box size="0.1 0.1 0.3"/></geometry></collision></link>')
    joint = ('  <joint name="j{n}" type="revolute"><parent link="l{p}"/><child link="l{n}"/>'
             '<origin xyz="0 0 0.3"/><axis xyz="0 1 0"/><limit lower="-3" upper="3" effort="100" velocity="2"/>'
             "</joint>")
    lines = ['<robot name="serial">', link.format(n=0)]
    for n in range(1, 500):
        lines += [link.format(n=n), joint.format(n=n, p=n - 1)]
    return lines + ["</robot>"]


def star_with_nan():
    """800 links fixed to one hub, each joint turned by a roll of NaN and a yaw of infinity."""
    link = '  <link name="s{n}">' + INERTIAL.format(mass=0.1, i=0.001) + "</link>"
    joint = ('  <joint name="h{n}" type="fixed"><parent link="hub"/><child link="s{n}"/>'
             '<origin xyz="{x} 0 0" rpy="nan 0 inf"/></joint>')
    lines = ['<robot name="star">', '  <link name="hub"/>']
    for n in range(800):
        lines += [link.format(n=n), joint.format(n=n, x=n * 0.01)]
    return lines + ["</robot>"]


# -------------------------------------------------------------- scene files

BOX = '{"kind": "box", "halfExtents": [0.5, 0.5, 0.5]}'


def deep_assemblies():
    """Assemblies nested 1,001 deep, a body with a box in each, and an empty one innermost."""
    body = '"bodies": [{"geometries": [{"shapes": [' + BOX + ']}]}]'
    inner = "{}"
    for _ in range(1001):
        inner = "{" + body + ', "assemblies": [' + inner + "]}"
    return ('{"assembly": ' + inner + "}\n").encode()


def deep_composites():
    """A box inside composite shapes nested 1,001 deep."""
    shape = BOX
    for _ in range(1001):
        shape = '{"kind": "composite", "shapes": [' + shape + "]}"
    return ('{"assembly": {"bodies": [{"name": "b", "geometries": [{"shapes": [' + shape + "]}]}]}}\n").encode()


# --------------------------------------------------- remote-control frames
# Encoded here field by field in the order zimo/Messaging.proto numbers them,
# so that no protobuf module is needed and map entries keep the order given.

def varint(value):
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def field(number, payload):
    """A length-delimited field: a string, a message or a packed list."""
    if isinstance(payload, str):
        payload = payload.encode()
    return varint(number << 3 | 2) + varint(len(payload)) + payload


def number(number, value):
    """A varint field: an enumeration, an integer or a bool."""
    return varint(number << 3) + varint(value)


def double(number, value):
    return varint(number << 3 | 1) + struct.pack("<d", value)


def doubles(values):
    return b"".join(struct.pack("<d", value) for value in values)


def enums(values):
    return b"".join(varint(value) for value in values)


def handshake_many_objects():
    """A handshake of 1,000 robots, each with a control, a control event and sensors."""
    frame = number(1, 1) + number(2, 1)
    for n in range(1000):
        robot = (field(1, f"j{n}") + field(2, enums([0])) +
                 field(3, field(1, "grip") + number(2, 5)) +
                 field(4, field(1, "camera") + field(2, field(1, enums([3, 4])))) +
                 field(6, enums([3])) + field(7, f"j{n}") + field(8, enums([0])))
        frame += field(4, field(1, f"arm{n}") + field(2, robot))
    return frame + field(5, double(1, 0.01))


def control_many_angles():
    """A control of 5,000 joint angles and a control event."""
    robot = field(1, doubles(n * 0.001 for n in range(5000))) + field(4, field(1, "grip") + number(2, 1))
    return number(1, 2) + field(2, field(1, "arm") + field(2, robot))


def sensor_many_sensors():
    """A sensor frame of 1,200 named sensors, a position and a NaN angle each, at time infinity."""
    robot = b""
    for n in range(1200):
        values = field(1, field(4, field(1, doubles([1, 2, 3])))) + field(1, double(1, float("nan")))
        robot += field(6, field(1, f"s{n}") + field(2, values))
    return number(1, 3) + field(3, field(1, "arm") + field(2, robot)) + field(4, double(1, float("inf")))


FRAMES = {
    "control-many-angles.bin": control_many_angles,
    "handshake-many-objects.bin": handshake_many_objects,
    "sensor-many-sensors.bin": sensor_many_sensors,
}

SEEDS = {
    "load-deep": {
        "deep-member-types.korvo": lambda: text(deep_member_types()),
        "dotted-target.korvo": lambda: text(dotted_target()),
        "dotted-type-and-value.korvo": lambda: text(dotted_type_and_value()),
        "inheritance-chain.korvo": lambda: text(inheritance_chain()),
        "member-chain.korvo": lambda: text(member_chain()),
        "nested-blocks.korvo": lambda: text(nested_blocks()),
    },
    "parser-deep": {
        "long-chains.korvo": lambda: text(long_chains()),
        "long-dotted-names.korvo": lambda: text(long_dotted_names()),
    },
    # The protocol target decodes the frames; the session target sends them to a live session.
    "protocol-deep": FRAMES,
    "session-deep": FRAMES,
    "scene-deep": {
        "deep-assemblies.zan": deep_assemblies,
        "deep-composites.zan": deep_composites,
    },
    "urdf-deep": {
        "serial-chain.urdf": lambda: text(serial_chain()),
        "star-with-nan.urdf": lambda: text(star_with_nan()),
    },
    "step-deep": {
        "deep-systems.korvo": lambda: text(nested_systems(300, DEEP_SYSTEMS_COMMENT)),
        "nested-systems.korvo": lambda: text(nested_systems(200)),
    },
}


def main(folder):
    for target, seeds in SEEDS.items():
        os.makedirs(os.path.join(folder, target), exist_ok=True)
        for name, make in seeds.items():
            with open(os.path.join(folder, target, name), "wb") as out:
                out.write(make())


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: deep_seeds.py <folder>")
    main(sys.argv[1])
