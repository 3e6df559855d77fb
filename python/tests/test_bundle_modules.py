"""The five bundle modules: each imports alone and with the others in any
order, their objects cross into the main module and back, the object tree
of a loaded robot reads from Python, and robot signals made in Python move
the robot's joints."""

import math
import pathlib
import re
import textwrap

import pytest

from conftest import BUNDLES, ROBOT_ARM, run_script
from korvo import korvo_physics1d, korvo_robotics, korvo_terrain, korvo_urdf, korvo_vehicles, korvo_zan, zan

MODULES = ["korvo_zan", "korvo_robotics", "korvo_vehicles", "korvo_physics1d", "korvo_terrain", "korvo_urdf"]
BUNDLE_MODULES = {"Robotics": korvo_robotics, "Vehicles": korvo_vehicles, "Physics1D": korvo_physics1d,
                  "Terrain": korvo_terrain, "Urdf": korvo_urdf}


@pytest.mark.parametrize("module", MODULES[1:])
def test_each_bundle_module_imports_alone(module):
    assert run_script(f"""
        import sys
        from korvo import {module} as module
        print(module._{module}.SHARED_PTR_DISOWN, "korvo._korvo_zan" in sys.modules,
              type(sys.modules["swig_runtime_data4"].type_pointer_capsule).__name__)
    """) == "0 False PyCapsule\n"


# What a script sees of a loaded robot and a terrain: the object model's
# interface on every result, and the same classes whatever the modules'
# import order.
TERRAIN = "Site is Physics3D.System:\n    ground is Terrain.Terrain:\n        num_elements_x: 20\n"
FINGERPRINT = f"""
    from korvo import korvo_zan, zan
    korvo_zan.set_log_level("error")
    simulation = zan.Simulation()
    result = korvo_zan.load_korvo_file(simulation, {ROBOT_ARM!r}, {BUNDLES!r})
    arm = result.korvo_object().getObject("arm")
    member = lambda name: arm.getDynamic(name).asObject()
    for part in (arm, member("joint1"), member("command"), member("state"), arm.getObject("link1.start")):
        print(type(part).__name__, part.getName(), type(part.getOwner()).__name__, part.toJson()[:1])
    print(type(arm.getObject("joint2.mate")).__name__, type(member("joint2").getObject("mate")).__name__)
    print(type(korvo_zan.Any(korvo_urdf.PackagePath()).asObject()).__name__)
    ground = korvo_zan.load_korvo_string(simulation, {TERRAIN!r}, {BUNDLES!r}).korvo_object().getObject("ground")
    print(type(ground).__name__, ground.num_elements_x(), ground.getName())
"""


def test_results_offer_the_object_model_and_keep_their_classes_in_any_import_order():
    orders = [MODULES, MODULES[::-1], MODULES[2:] + MODULES[:2],
              ["korvo_terrain", "korvo_robotics", "korvo_zan", "korvo_urdf", "korvo_vehicles", "korvo_physics1d"]]
    seen = [run_script("\n".join(f"from korvo import {name}" for name in order) + textwrap.dedent(FINGERPRINT))
            for order in orders]
    assert seen[1:] == seen[:1] * 3
    assert seen[0].splitlines() == [
        "Robots_Robot Workcell.arm Object {",
        "Joints_VelocityHingeJoint Workcell.arm.joint1 Robots_Robot {",
        "Signals_RobotInput Workcell.arm.command Robots_Robot {",
        "Signals_RobotOutput Workcell.arm.state Robots_Robot {",
        "Object Workcell.arm.link1.start Links_RigidLink {",
        "Object Object",
        "PackagePath",
        "Terrain 20 Site.ground",
    ]


def test_objects_cross_between_the_modules():
    path = korvo_urdf.PackagePath()
    assert isinstance(korvo_zan.Any(path).asObject(), korvo_urdf.PackagePath)
    hinge = korvo_robotics.Joints_HingeJoint()
    assert korvo_robotics.Joints_HingeJoint.mate(hinge) is None  # unset
    assert korvo_robotics.Joints_Joint.mate(hinge) is None  # a base's getter takes the derived proxy
    signal = korvo_robotics.Signals_RobotInputSignal.create([1.0, 2], [True], korvo_robotics.Signals_RobotInput())
    assert signal.control_events() == (True,) and len(signal.values()) == 2
    assert korvo_zan.Signals.sendInputSignal(signal)
    (popped,) = korvo_zan.Signals.popInputSignals()
    assert isinstance(popped, korvo_robotics.Signals_RobotInputSignal)
    assert [value.getNumber("value") for value in popped.values()] == [1.0, 2.0]
    with pytest.raises(TypeError):
        korvo_robotics.Joints_Joint.mate(path)
    with pytest.raises(TypeError):
        korvo_robotics.Signals_RobotInputSignal.create([1.0], [1], None)  # 1 is no bool


def declared_members():
    """{(bundle, class name): [(member, type text), ...]} read from the bundle files."""
    declared = {}
    for bundle in BUNDLE_MODULES:
        for path in sorted((pathlib.Path(BUNDLES) / bundle).rglob("*.korvo")):
            if path.name == "config.korvo":
                continue
            current = None
            for line in path.read_text().splitlines():
                header = re.match(r"^(\w+)( is [\w.]+)?:?\s*(#.*)?$", line)
                member = re.match(r"^    (\w+) (?:is|becomes) ([\w.]+(?:\[\])?)", line)
                if header:
                    namespace = path.relative_to(pathlib.Path(BUNDLES) / bundle).parent.parts
                    current = declared.setdefault((bundle, "_".join(namespace + (header.group(1),))), [])
                elif member and current is not None:
                    current.append((member.group(1), member.group(2)))
    return declared


SCALARS = {"Real": float, "Int": int, "Bool": bool, "String": str}
NOT_GETTERS = {"setDynamic", "getDynamic", "callDynamic", "extractObjectFieldsTo", "extractEntriesTo",
               "triggerOnInit", "process", "create", "fromValues", "onInit"}


def own_getters(cls):
    return [name for name, value in vars(cls).items()
            if callable(value) and not name.startswith("_") and name not in NOT_GETTERS]


def test_the_python_getters_are_the_members_of_the_bundle_files():
    declared = declared_members()
    classes = {(bundle, name): cls for bundle, module in BUNDLE_MODULES.items()
               for name, cls in vars(module).items()
               if isinstance(cls, type) and hasattr(cls, "setDynamic") and not name.endswith("_Vector")}
    assert set(classes) == set(declared)
    for key, cls in classes.items():
        assert own_getters(cls) == [name for name, _ in declared[key]], key
        list_class = getattr(BUNDLE_MODULES[key[0]], f"{key[0]}_{key[1]}_Vector")
        assert list_class().size() == 0


def check_getters(obj, declared, seen):
    """Calls every getter of obj's bundle classes and checks each result's
    Python type against the member's declared type; walks into the results."""
    for cls in type(obj).__mro__:
        key = next((k for k, c in CLASS_KEYS.items() if c is cls), None)
        if key is None:
            continue
        for member, type_text in declared[key]:
            value = getattr(cls, member)(obj)
            base = type_text.rstrip("[]")
            if type_text.endswith("[]"):
                assert isinstance(value, tuple if base in ("Real", "Bool") else list), (key, member)
                items = value
            else:
                items = [] if value is None else [value]
            for item in items:
                if base in SCALARS:
                    assert type(item) is SCALARS[base], (key, member)
                else:
                    assert hasattr(item, "getTypeList") or hasattr(item, "setDynamic"), (key, member)
                    seen.append((key, member))
                    if len(seen) < 400 and type(item).__module__ != "korvo.korvo_zan":
                        check_getters(item, declared, seen)


CLASS_KEYS = {(bundle, name): cls for bundle, module in BUNDLE_MODULES.items()
              for name, cls in vars(module).items()
              if isinstance(cls, type) and hasattr(cls, "setDynamic") and not name.endswith("_Vector")}


def test_the_tree_of_a_loaded_robot_reads_with_the_declared_python_types(simulation):
    result = korvo_zan.load_korvo_file(simulation, ROBOT_ARM, BUNDLES)
    assert result.errors() == ()
    arm = result.korvo_object().getObject("arm")
    declared = declared_members()
    seen = []
    for name in ("joint1", "joint2", "link1", "command", "state", "tool", "gripper", "cup"):
        check_getters(arm.getDynamic(name).asObject(), declared, seen)
    walked = {key for key, _ in seen}
    assert {("Robotics", "Joints_HingeJoint"), ("Robotics", "Links_RigidLink"),
            ("Robotics", "Signals_RobotOutput")} <= walked
    joint = arm.getDynamic("joint1").asObject()
    assert isinstance(joint, korvo_robotics.Joints_VelocityHingeJoint)
    assert [type(link) for link in joint.links()] == [korvo_robotics.Links_RigidLink]
    assert type(korvo_robotics.Joints_HingeJoint.mate(joint)).__name__ == "Object"


def hinge_angles(assembly):
    """{name: angle} of the hinges of an assembly and of those below it."""
    angles = {c.getName(): c.getAngle() for c in assembly.getConstraints() if isinstance(c, zan.Hinge)}
    for below in assembly.getAssemblies():
        angles.update(hinge_angles(below))
    return angles


def test_a_robot_input_signal_from_python_turns_the_joints_and_comes_back_as_outputs(simulation):
    result = korvo_zan.load_korvo_file(simulation, ROBOT_ARM, BUNDLES)
    simulation.add(result.assembly())
    simulation.add(korvo_zan.InputSignalListener(result.assembly()), korvo_zan.InputSignalListener.RECOMMENDED_PRIO)
    simulation.add(korvo_zan.OutputSignalListener(result.assembly(), result.korvo_object()),
                   korvo_zan.OutputSignalListener.RECOMMENDED_PRIO)
    command = result.korvo_object().getObject("arm.command")
    speeds = [0.5, 0.0, 0.0, -0.25, 0.0, 0.0]
    try:
        assert korvo_zan.Signals.sendInputSignal(korvo_robotics.Signals_RobotInputSignal.create(speeds, [False], command))
        steps = 60
        simulation.stepForward(steps)
        elapsed = steps * simulation.getTimeStep()
        angles = hinge_angles(result.assembly())
        assert angles["Workcell.arm.joint1.mate"] == pytest.approx(0.5 * elapsed, abs=2e-3)
        assert angles["Workcell.arm.joint4.mate"] == pytest.approx(-0.25 * elapsed, abs=2e-3)
        outputs = [s for s in korvo_zan.Signals.getOutputSignals()
                   if isinstance(s, korvo_robotics.Signals_RobotOutputSignal)]
        assert outputs, "no robot output signal"
        last = outputs[-1]
        assert type(last.angles()) is tuple and len(last.angles()) == 6
        assert last.angles()[0] == pytest.approx(angles["Workcell.arm.joint1.mate"], abs=1e-9)
        assert last.angles()[3] == pytest.approx(angles["Workcell.arm.joint4.mate"], abs=1e-9)
        assert last.angular_velocities()[0] == pytest.approx(0.5, abs=1e-3)
    finally:
        korvo_zan.Signals.clearOutputSignals()
        korvo_zan.Signals.popInputSignals()


def test_robot_signal_helpers_take_lists_and_list_classes():
    target = korvo_robotics.Signals_RobotInput()
    made = korvo_robotics.Signals_RobotInputSignal.fromValues([], [True, False], target)
    assert isinstance(made, korvo_robotics.Signals_RobotInputSignal)
    assert made.control_events() == (True, False) and made.values() == []
    sensor = korvo_robotics.Signals_SensorValues.create("tool", [])
    assert sensor.name() == "tool" and sensor.values() == []
    processed = target.process(made)
    assert isinstance(processed, list)


def value(key, number):
    made = korvo_zan.create_object(key)
    made.setDynamic("value", korvo_zan.Any(number))
    return made


def test_values_without_a_python_class_pass_as_their_own_class():
    angle, real = value("Physics.Signals.AngleValue", 0.25), value("Physics.Signals.RealValue", 2.0)
    assert type(angle) is korvo_zan.Object  # the nearest class with a Python class
    target = korvo_robotics.Signals_RobotInput()
    made = korvo_robotics.Signals_RobotInputSignal.fromValues([angle, real], [True], target)
    again = korvo_robotics.Signals_RobotInputSignal.fromValues(made.values(), made.control_events(), target)
    assert [v.getNumber("value") for v in again.values()] == [0.25, 2.0]
    sensor = korvo_robotics.Signals_SensorValues.create("tool", made.values())
    assert [v.getNumber("value") for v in korvo_robotics.Signals_SensorValues.create("tool", sensor.values()).values()] == [
        0.25, 2.0]
    measured = korvo_zan.create_object("Physics.Signals.ValueOutputSignal")
    measured.setDynamic("value", korvo_zan.Any(angle))
    source = korvo_robotics.Signals_RobotOutput()
    frame = korvo_robotics.Signals_RobotOutputSignal.create([measured], [], [], made.values(), [sensor], source)
    copied = korvo_robotics.Signals_RobotOutputSignal.create([measured], [], [], frame.object_values(), frame.sensor_values(),
                                                      source)
    assert copied.angles() == (0.25,) and len(copied.object_values()) == 2
    assert [s.name() for s in copied.sensor_values()] == ["tool"]
    with pytest.raises(TypeError):  # a value of another class still does not pass
        korvo_robotics.Signals_RobotInputSignal.fromValues([measured], [], target)


def terrain(elements):
    made = korvo_terrain.Terrain()
    made.setDynamic("num_elements_x", korvo_zan.Any(elements))
    return made


def test_the_list_classes_follow_python_sequences():
    Vector = korvo_terrain.Terrain_Terrain_Vector
    sizes = lambda items: [item.num_elements_x() for item in items]
    items = Vector([terrain(n) for n in range(5)])
    assert len(items) == 5 and items and not Vector()
    assert items[-1].num_elements_x() == 4
    assert sizes(items[::2]) == [0, 2, 4] and sizes(items[3:0:-1]) == [3, 2, 1]
    assert isinstance(items[1:3], Vector)
    del items[::2]
    assert sizes(items) == [1, 3]
    items[0:1] = [terrain(7), terrain(8)]
    assert sizes(items) == [7, 8, 3]
    items[-1] = terrain(9)
    assert sizes(items) == [7, 8, 9]
    with pytest.raises(ValueError) as raised:
        items[::2] = [terrain(0)]
    assert str(raised.value) == "attempt to assign sequence of size 1 to extended slice of size 2"
    with pytest.raises(IndexError) as raised:
        items[3]
    assert str(raised.value) == "index out of range"
    with pytest.raises(TypeError):
        items.append(korvo_urdf.PackagePath())
    assert sizes([items.pop(), items.pop(), items.pop()]) == [9, 8, 7]
    with pytest.raises(IndexError) as raised:
        items.pop()
    assert str(raised.value) == "pop from empty container"
    # A derived class is accepted; pop gives the most derived class, an item the declared one.
    joints = korvo_robotics.Robotics_Joints_HingeJoint_Vector()
    joints.append(korvo_robotics.Joints_VelocityHingeJoint())
    assert type(joints[0]) is korvo_robotics.Joints_HingeJoint
    assert type(list(iter(joints))[0]) is korvo_robotics.Joints_HingeJoint
    assert type(joints.pop()) is korvo_robotics.Joints_VelocityHingeJoint


def test_getters_convert_by_member_type_and_dynamic_members_set_them():
    made = terrain(20)
    assert made.num_elements_x() == 20 and type(made.num_elements_x()) is int
    assert type(made.element_size()) is float
    assert made.getDynamic("num_elements_x").asInt() == 20
    with pytest.raises(RuntimeError):
        made.setDynamic("num_elements_x", korvo_zan.Any("twenty"))
    path = korvo_urdf.PackagePath()
    path.setDynamic("name", korvo_zan.Any("robot"))
    assert path.name() == "robot" and path.getDynamic("name").asString() == "robot"
