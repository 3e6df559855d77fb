"""Korvo from Python.

korvo.zan is the engine layer (simulations, assemblies, bodies, joints, step
listeners, the viewer application); korvo.korvo_zan loads Korvo models into
a simulation and moves signals between a script and the running model;
korvo.korvo_object is the runtime object model (Object, Any) that every
result is made of; korvo.korvo_robotics and the other bundle modules hold
the classes of one standard bundle each.

    import korvo
    from korvo import korvo_zan, zan
    result = korvo_zan.load_korvo_file(zan.Simulation(), "arm.korvo", korvo.bundle_path())
"""

import os as _os
import pathlib as _pathlib

from . import _location

__version__ = "@PROJECT_VERSION@"


def bundle_path():
    """The bundle path of the standard bundles, to give the loading
    functions: KORVO_BUNDLE_PATH when it is set, else the bundles installed
    with this package (or, in a build tree, the source tree's)."""
    variable = _os.environ.get("KORVO_BUNDLE_PATH")
    if variable is not None:
        return variable
    return str((_pathlib.Path(__file__).parent / _location.BUNDLES).resolve())
