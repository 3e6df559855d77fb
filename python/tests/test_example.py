"""examples/arm.py, the README's main example, runs and prints what
korvo_simulate prints for the same input."""

import subprocess
import sys

from conftest import SOURCE_DIR


def test_the_arm_example_drives_and_exports_the_arm():
    printed = subprocess.run([sys.executable, str(SOURCE_DIR / "examples" / "arm.py")],
                             capture_output=True, text=True, check=True).stdout.splitlines()
    assert printed[:7] == [
        " t [s]  yaw_angle  shoulder_angle  elbow_angle           tip_position         crate_position",
        "  0.00      0.000           0.000        1.571  (0.800, 0.000, 0.100)  (0.620, 0.500, 0.100)",
        "  0.50      0.300           0.001        1.520  (0.788, 0.244, 0.100)  (0.620, 0.500, 0.100)",
        "  1.00      0.600           0.001        1.470  (0.702, 0.480, 0.102)  (0.571, 0.595, 0.099)",
        "  1.00  yaw_speed set to -0.6",
        "  1.50      0.306           0.001        1.420  (0.834, 0.263, 0.105)  (0.566, 0.611, 0.100)",
        "  2.00      0.006           0.001        1.370  (0.900, 0.005, 0.109)  (0.566, 0.611, 0.100)",
    ]
    assert printed[9] == "Arm_ground is Physics3D.Bodies.RigidBody:"
