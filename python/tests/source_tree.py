"""Where the tests find the bundles and example models: the source tree
that KORVO_SOURCE_DIR names, else the one these tests sit in. A module of
its own, so that the child processes' code finds them without importing the
fixtures."""

import os
import pathlib

SOURCE_DIR = pathlib.Path(os.environ.get("KORVO_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
BUNDLES = str(SOURCE_DIR / "bundles")
ARM = str(SOURCE_DIR / "examples" / "models" / "arm.korvo")
ROBOT_ARM = str(SOURCE_DIR / "examples" / "models" / "robot_arm.korvo")
