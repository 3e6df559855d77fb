"""examples/arm.py, the README's main example, runs and prints what
korvo_simulate prints for the same input."""

import os
import subprocess
import sys

from conftest import ARM, SOURCE_DIR


def test_the_arm_example_drives_and_exports_the_arm():
    printed = subprocess.run([sys.executable, str(SOURCE_DIR / "examples" / "arm.py")],
                             capture_output=True, text=True, check=True).stdout.splitlines()
    from_cpp = subprocess.run([os.environ["KORVO_SIMULATE"], ARM, "2", "", "yaw_speed=-0.6@1"],
                              capture_output=True, text=True, check=True).stdout.splitlines()
    assert printed[:7] == from_cpp[:7]
    assert printed[0].split() == ["t", "[s]", "yaw_angle", "shoulder_angle", "elbow_angle", "tip_position",
                                  "crate_position"]
    assert printed[4] == "  1.00  yaw_speed set to -0.6"
    # The turret turns at 0.6 rad/s one way, then the other.
    assert [row.split()[1] for row in printed[1:4] + printed[5:7]] == ["0.000", "0.300", "0.600", "0.300", "-0.000"]
    assert printed[9] == "Arm_ground is Physics3D.Bodies.RigidBody:"
