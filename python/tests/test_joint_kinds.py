"""Every joint kind reaches a script as its engine class, with the base of
its free axes. (A joint with slack derives from two classes, which the type
lookup does not follow: it comes back as a Constraint.)"""

from korvo import korvo_zan, zan
from conftest import BUNDLES

# (model mate, Python class, engine base of its free axes)
KINDS = [
    ("Hinge", "Hinge", zan.Constraint1DOF),
    ("Prismatic", "Prismatic", zan.Constraint1DOF),
    ("Cylindrical", "CylindricalJoint", zan.Constraint2DOF),
    ("Lock", "LockJoint", zan.Constraint),
]


def model_with_every_kind():
    """One bar per kind, each held to the world by its joint."""
    text = "T is Physics3D.System:\n"
    for i, (mate, _, _) in enumerate(KINDS):
        text += (f"    p{i} is Physics3D.Charges.MateConnector:\n"
                 f"        position: Math.Vec3.fromXYZ({i}, 0, 1)\n"
                 f"        main_axis: Math.Vec3.X_AXIS()\n"
                 f"        normal: Math.Vec3.Z_AXIS()\n"
                 f"    b{i} is Physics3D.Bodies.RigidBody:\n"
                 f"        kinematics.local_transform.position: Math.Vec3.fromXYZ({i}, 0, 1)\n"
                 f"        inertia.mass: 1.0\n"
                 f"        c is Physics3D.Charges.MateConnector:\n"
                 f"            main_axis: Math.Vec3.X_AXIS()\n"
                 f"            normal: Math.Vec3.Z_AXIS()\n"
                 f"    j{i} is Physics3D.Interactions.{mate}:\n"
                 f"        charges: [p{i}, b{i}.c]\n")
    return text


def test_every_kind_comes_back_as_its_class_with_the_base_of_its_free_axes():
    simulation = zan.Simulation()
    result = korvo_zan.load_korvo_string(simulation, model_with_every_kind(), BUNDLES)
    assert result.errors() == ()
    joints = {c.getName(): c for c in result.assembly().getConstraints()}
    assert len(joints) == len(KINDS)
    for i, (mate, python_class, base) in enumerate(KINDS):
        joint = joints[f"T.j{i}"]
        assert type(joint).__name__ == python_class, mate
        assert isinstance(joint, base), mate
        for other in {zan.Constraint1DOF, zan.Constraint2DOF} - {base}:
            assert not isinstance(joint, other), mate
    # A one-axis joint reads its position through its base's getter.
    assert joints["T.j1"].getAngle() == 0.0
