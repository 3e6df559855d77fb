"""The package reads as Python: its version is the project's, every function
and method has a signature that inspect and help() show, the stubs an editor
reads agree with the modules, the objects a script looks at most say what
they are, a copy of a list is a list of its own, and no object pickles (a
simulation stays in its process), with a message that says so."""

import ast
import collections.abc
import copy
import inspect
import pathlib
import pickle
import pydoc
import re

import pytest

import korvo
from conftest import ARM, BUNDLES, ROBOT_ARM, SOURCE_DIR
from korvo import _proxies, _stubs, korvo_object, korvo_robotics, korvo_zan, zan

MODULES = [korvo_object, zan, korvo_zan, korvo_robotics] + [
    __import__("korvo." + name, fromlist=[name]) for name in ("korvo_vehicles", "korvo_physics1d", "korvo_terrain",
                                                              "korvo_urdf")]


def test_the_version_is_the_projects():
    cmake = (SOURCE_DIR / "CMakeLists.txt").read_text()
    assert korvo.__version__ == re.search(r"project\(Korvo VERSION (\S+)", cmake).group(1)


def callables():
    """(qualified name, callable) of every public function, method and
    constructor of every module."""
    for module in MODULES:
        for name, value in vars(module).items():
            if isinstance(value, _proxies.NativeFunction):
                yield f"{module.__name__}.{name}", value
            elif _proxies.is_proxy_class(value) and value.__module__ == module.__name__:
                if value.__init__.__doc__:  # a class that Python can make
                    yield f"{module.__name__}.{name}", value
                for member, held in vars(value).items():
                    if not member.startswith("_") or member in ("__init__", "__getitem__", "__len__"):
                        function = getattr(value, member)
                        if isinstance(function, _proxies.NativeFunction):
                            yield f"{module.__name__}.{name}.{member}", function


def test_every_function_and_method_has_a_signature_of_positional_parameters():
    checked = 0
    for name, function in callables():
        signature = inspect.signature(function)
        assert all(p.kind == p.POSITIONAL_ONLY for p in signature.parameters.values()), (name, signature)
        checked += 1
    assert checked > 3000


SIGNATURES = {
    # callable: str(inspect.signature(callable))
    "zan.Simulation().stepForward": "(count: int = ..., /) -> bool",
    "zan.Simulation.setTimeStep": "(self, step: float, /) -> bool",
    "zan.Simulation.getRigidBodies": "(self, /) -> list[korvo.zan.RigidBody]",
    "zan.Simulation.add": "(self, body_or_constraint_or_assembly_or_listener: Union[korvo.zan.RigidBody, "
                          "korvo.zan.Constraint, korvo.zan.Assembly, korvo.zan.EventListener], priority: int = 50, /)"
                          " -> bool",
    "zan.RigidBody": "(name: str = '', /)",
    "zan.RigidBody.setPosition": "(self, position: collections.abc.Sequence[float], /) -> None",
    "zan.RigidBody.getRotation": "(self, /) -> tuple[float, float, float, float]",
    "zan.ExampleApplication.writeScreenshot": "(self, path: str, width: int = 800, height: int = 600, /) -> bool",
    "korvo_zan.load_korvo_file": "(simulation: korvo.zan.Simulation, korvo_file: str, bundle_paths: str, "
                                 "modelname: str = '', debug_tnc_path: str = '', /) -> korvo.korvo_zan.Result",
    "korvo_zan.Result.errors": "(self, /) -> collections.abc.Sequence[korvo.korvo_zan.Error]",
    "korvo_zan.Signals.sendInputSignal": "(signal: korvo.korvo_zan.InputSignal, /) -> bool",
    "korvo_zan.KorvoToZanMapper": "(simulation: korvo.zan.Simulation, source_id: str, "
                                  "zan_cache: korvo.korvo_zan.ZanCache = None, debug_tnc_path: str = '', "
                                  "error_reporter: korvo.korvo_zan.ErrorReporter = ..., /)",
    "korvo_object.Object.getDynamic": "(self, name: str, /) -> korvo.korvo_object.Any",
    "korvo_robotics.Signals_RobotInputSignal.create": "(values: collections.abc.Sequence[float], "
                                                       "control_events: collections.abc.Sequence[bool], "
                                                       "target: korvo.korvo_object.Object, /) -> "
                                                       "korvo.korvo_robotics.Signals_RobotInputSignal",
}


@pytest.mark.parametrize("expression", list(SIGNATURES))
def test_a_signature_names_python_types(expression):
    assert str(inspect.signature(eval(expression))) == SIGNATURES[expression]


def test_help_shows_the_signature_and_the_line_on_what_it_does():
    text = pydoc.render_doc(zan.Simulation, renderer=pydoc.plaintext)
    assert "A world of rigid bodies and joints that steps by a fixed time step" in text
    assert "stepForward(self, count: int = ..., /) -> bool" in text
    assert "Steps once, or count times; False when a step failed" in text


def test_what_users_call_first_says_what_it_does_in_a_line_after_its_prototypes():
    for function in (zan.Simulation.stepForward, zan.Simulation.add, zan.RigidBody.getPosition,
                     zan.ExampleApplication.run, zan.ExampleApplication.setSceneBuilder):
        lines = function.__doc__.strip().splitlines()
        assert lines[0].startswith(function.__name__ + "("), function.__doc__
        assert lines[-1].endswith(".") and not lines[-1].startswith(function.__name__), function.__doc__
    for cls in (zan.Simulation, zan.RigidBody, zan.StepEventListener, zan.ExampleApplication):
        assert "\n" not in cls.__doc__ and "Proxy of C++" not in cls.__doc__, cls.__doc__


def test_the_stubs_are_those_of_the_modules_and_parse():
    folder = pathlib.Path(korvo.__file__).parent
    assert (folder / "py.typed").exists()
    for module in MODULES:
        stub = folder / (module.__name__.rsplit(".", 1)[-1] + ".pyi")
        assert stub.read_text() == _stubs.render(module), f"{stub} is not what the module gives"
        ast.parse(stub.read_text())
    stub = (folder / "zan.pyi").read_text()
    assert "    @overload\n    def stepForward(self, count: int, /) -> bool: ..." in stub
    assert "    def setPosition(self, position: Sequence[float], /) -> None: ..." in stub
    assert "def load_korvo_file(simulation: zan.Simulation, korvo_file: str, bundle_paths: str" in (
        folder / "korvo_zan.pyi").read_text()


def test_a_stub_takes_the_parameters_that_the_function_takes():
    folder = pathlib.Path(korvo.__file__).parent
    tree = ast.parse((folder / "korvo_zan.pyi").read_text())
    compared = 0
    for node in tree.body:
        if isinstance(node, ast.FunctionDef) and not node.decorator_list:
            in_stub = [a.arg for a in node.args.posonlyargs]
            assert in_stub == list(inspect.signature(getattr(korvo_zan, node.name)).parameters), node.name
            compared += 1
    assert compared >= 8


@pytest.fixture(scope="module")
def loaded():
    simulation = zan.Simulation()
    result = korvo_zan.load_korvo_file(simulation, ARM, BUNDLES)
    simulation.add(result.assembly())
    simulation.stepForward(30)
    broken = korvo_zan.load_korvo_string(zan.Simulation(), "M is Physics3D.System:\n    x is Nope\n", BUNDLES)
    robot = korvo_zan.load_korvo_file(zan.Simulation(), ROBOT_ARM, BUNDLES)
    return simulation, result, broken, robot


REPRS = {
    # what: (the object, given what `loaded` loaded; its repr, a pattern)
    "a simulation": (lambda s, r, b, robot: s,
                     r"<Simulation at t = 0\.5 s, step 0\.0166667 s: 6 bodies, 4 constraints, 0 listeners>"),
    "a body": (lambda s, r, b, robot: r.assembly().getRigidBody("Arm.crate"),
               r"<RigidBody 'Arm\.crate' DYNAMICS at \(0\.6\d*, 0\.5\d*, 0\.1\d*\) m, velocity \([-e\d., ]+\) m/s>"),
    "a load's result": (lambda s, r, b, robot: r, r"<Result of 'Arm': 6 bodies, 4 constraints, 0 errors>"),
    "a failed load's result": (lambda s, r, b, robot: b, r"<Result of '': 0 bodies, 0 constraints, 1 error>"),
    "a model object": (lambda s, r, b, robot: r.korvo_object(), r"<Object 'Arm' of type Physics3D\.System>"),
    "a model object of a bundle class": (
        lambda s, r, b, robot: robot.korvo_object().getObject("arm.joint1"),
        r"<Joints_VelocityHingeJoint 'Workcell\.arm\.joint1' of type Robotics\.Joints\.VelocityHingeJoint>"),
    "an error": (lambda s, r, b, robot: b.errors()[0], r"<Error 20001: <no file>:2:10 Type not found>"),
}


@pytest.mark.parametrize("case", list(REPRS))
def test_a_repr_names_the_object_and_its_main_values(case, loaded):
    make, pattern = REPRS[case]
    assert re.fullmatch(pattern, repr(make(*loaded))), repr(make(*loaded))


@pytest.mark.parametrize("make", [
    lambda s, r, b, robot: s, lambda s, r, b, robot: r, lambda s, r, b, robot: r.assembly().getRigidBody("Arm.crate"),
    lambda s, r, b, robot: r.korvo_object(), lambda s, r, b, robot: korvo_zan.Any(1.0),
    lambda s, r, b, robot: korvo_zan.AnyVector()], ids=["Simulation", "Result", "RigidBody", "Object", "Any",
                                                        "AnyVector"])
def test_no_object_pickles_and_the_message_says_why(make, loaded):
    value = make(*loaded)
    with pytest.raises(TypeError) as raised:
        pickle.dumps(value)
    assert str(raised.value).startswith(f"cannot pickle '{type(value).__name__}' object: a simulation, and every "
                                        "object of it or of a loaded model, stays in the process that made it")


LISTS = {
    # list class: (a list of two elements, an element to append, how an element reads)
    "AnyVector": (lambda: korvo_zan.AnyVector([korvo_zan.Any(1.0), korvo_zan.Any(2.0)]),
                  lambda: korvo_zan.Any(3.0), lambda item: item.asReal()),
    "StringVector": (lambda: korvo_object.StringVector(["a", "b"]), lambda: "c", str),
    "ObjectVector": (lambda: korvo_zan.ObjectVector([korvo_zan.create_object("Physics.Signals.RealValue"),
                                                     korvo_zan.create_object("Physics.Signals.AngleValue")]),
                     lambda: korvo_zan.create_object("Physics.Signals.RealValue"), lambda item: item.getTypeList()[-1]),
    "a bundle's list": (lambda: korvo_robotics.Robotics_Joints_HingeJoint_Vector(
        [korvo_robotics.Joints_HingeJoint(), korvo_robotics.Joints_HingeJoint()]),
                        lambda: korvo_robotics.Joints_HingeJoint(), lambda item: item.getTypeList()[-1]),
}


@pytest.mark.parametrize("case", list(LISTS))
@pytest.mark.parametrize("copier", [copy.copy, copy.deepcopy], ids=["copy", "deepcopy"])
def test_a_copy_of_a_list_is_a_list_of_its_own(case, copier):
    make, extra, read = LISTS[case]
    original = make()
    before = [read(item) for item in original]
    if copier is copy.deepcopy and "shared_ptr" in type(original).__init__.__doc__:
        # The objects of a model are shared, never copied.
        with pytest.raises(TypeError, match="cannot pickle"):
            copier(original)
        return
    copied = copier(original)
    assert type(copied) is type(original) and [read(item) for item in copied] == before
    copied.append(extra())
    del copied[0]
    assert [read(item) for item in original] == before and len(copied) == 2
    assert isinstance(copied, collections.abc.Sized)
