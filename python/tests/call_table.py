"""Every bound function of the Python modules called with None in each of
its arguments, the other arguments made valid: the function table of each
extension module is read with the prototypes of its docstrings, so a new
binding joins the table by itself.

The cases of one module run in child processes (child_cases), so that a
crash is a failed case."""

import pathlib
import re

import child_cases
from source_tree import ARM, BUNDLES

MODULES = ["_korvo_object", "_zan", "_korvo_zan", "_korvo_robotics", "_korvo_vehicles", "_korvo_physics1d",
           "_korvo_terrain", "_korvo_urdf"]
# The proxy protocol, not bound operations: registering None as a class
# would change what later results are.
PROTOCOL = ("_swigregister", "_swiginit")
# Functions whose docstring is written by hand: their prototypes are those
# of another function, with parameters renamed.
PROTOTYPES_OF = {"load_korvo_file": ("load_korvo_string", {"source": "korvo_file"})}

SIGNATURE = re.compile(r"^(\w+)\((.*)\)(?: -> .*)?$")


def split_parameters(text):
    """The parameters of a signature, split at the commas outside templates."""
    parts, depth, current = [], 0, ""
    for c in text:
        depth += (c == "<") - (c == ">")
        if c == "," and depth == 0:
            parts.append(current)
            current = ""
        else:
            current += c
    if current.strip():
        parts.append(current)
    return [part.strip() for part in parts]


def prototypes(function):
    """[(self class or None, [(name, native type)])] of each prototype, from
    the docstring: its signature line and its Parameters block."""
    found = []
    lines = (function.__doc__ or "").splitlines()
    for i, line in enumerate(lines):
        match = SIGNATURE.match(line)
        if not match:
            continue
        names = [part.split("=")[0].strip().rpartition(" ") for part in split_parameters(match.group(2))]
        owner = next((kind for kind, _, name in names if name == "self"), None)
        native = {}
        for entry in lines[i + 1:]:
            if SIGNATURE.match(entry):
                break
            name, colon, kind = entry.partition(": ")
            if colon and " " not in name:
                native[name] = kind.strip()
        found.append((owner, [(name, native.get(name, kind)) for kind, _, name in names if name != "self"]))
    return found


def cases(module):
    """(case id, function name, self class, parameters, index of the None
    argument) for every argument of every prototype of every function."""
    import importlib
    extension = importlib.import_module("korvo." + module)
    for name in sorted(dir(extension)):
        function = getattr(extension, name)
        if not callable(function) or name.startswith("SWIG_") or name.endswith(PROTOCOL) or isinstance(function, type):
            continue
        described, renamed = PROTOTYPES_OF.get(name, (name, {}))
        for number, (owner, parameters) in enumerate(prototypes(getattr(extension, described))):
            parameters = [(renamed.get(parameter, parameter), kind) for parameter, kind in parameters]
            count = len(parameters) + (owner is not None)
            for position in range(count):
                yield f"{name}#{number}@{position}", name, owner, parameters, position


class Samples:
    """Valid arguments by native type, made once per child."""

    def __init__(self):
        from korvo import (korvo_object, korvo_physics1d, korvo_robotics, korvo_terrain, korvo_urdf, korvo_vehicles,
                           korvo_zan, zan)
        self.zan, self.kz = zan, korvo_zan
        self.modules = [korvo_object, zan, korvo_zan, korvo_robotics, korvo_vehicles, korvo_physics1d, korvo_terrain,
                        korvo_urdf]
        korvo_zan.set_log_level("off")
        self.cache = {}

    def once(self, key, make):
        if key not in self.cache:
            self.cache[key] = make()
        return self.cache[key]

    def arm(self):
        def load():
            simulation = self.zan.Simulation()
            result = self.kz.load_korvo_file(simulation, ARM, BUNDLES)
            simulation.add(result.assembly())
            return simulation, result
        return self.once("arm", load)

    def assembly(self):
        return self.arm()[1].assembly()

    def scene(self):
        return self.arm()[1].korvo_object()

    def server(self):
        return self.once("server", self.kz.ZimoServer)

    def input_listener(self):
        return self.kz.ZimoInputListener(self.server(), None, 0.0, False)

    def application(self):
        return self.once("application", self.zan.ExampleApplication)

    def watched_file(self):
        path = pathlib.Path("watched.korvo")
        path.write_text("")
        return str(path)

    def model(self, key):
        """A new object of the standard model type Korvo::`key`."""
        return self.kz.create_object(key)

    def proxy(self, class_name, module):
        """The proxy class `class_name` of `module`, else of any module."""
        from importlib import import_module
        for candidate in [import_module("korvo." + module.lstrip("_"))] + self.modules:
            cls = getattr(candidate, class_name, None)
            if isinstance(cls, type):
                return cls
        return None

    def instance(self, class_name, module):
        """An instance of the proxy class `class_name`, for a method's self."""
        zan, kz = self.zan, self.kz
        made = {
            "Result": lambda: self.arm()[1],
            "Error": lambda: kz.Error(1, 1, 1, "x"),
            "KorvoContext": lambda: kz.KorvoContext([BUNDLES]),
            "Plugin": kz.UrdfPlugin,
            "KorvoToZanMapper": lambda: kz.KorvoToZanMapper(zan.Simulation(), "x"),
            "ZanToKorvoMapper": lambda: kz.ZanToKorvoMapper(zan.Simulation(), kz.ZanToKorvoTrimeshMode_INLINE),
            "InputSignalListener": lambda: kz.InputSignalListener(self.assembly()),
            "OutputSignalListener": lambda: kz.OutputSignalListener(self.assembly(), self.scene()),
            "ZimoInputListener": self.input_listener,
            "OsgZimoInputListener": lambda: kz.OsgZimoInputListener(self.server(), None, 0.0, False),
            "ZimoOutputListener": lambda: kz.ZimoOutputListener(self.server()),
            "ZimoKeyboardEventListener": lambda: kz.ZimoKeyboardEventListener(
                self.input_listener(), self.application(), kz.OsgZimoAdapter()),
            "FileChangedListener": lambda: kz.FileChangedListener(self.watched_file()),
            "Assembly": lambda: zan.Assembly("a"),
            "Simulation": zan.Simulation,
            "RigidBody": lambda: zan.RigidBody("b"),
            "Constraint": lambda: self.assembly().getConstraints()[0],
            "ExampleApplication": self.application,
            "SwigPyIterator": lambda: kz.ObjectVector([kz.Object()]).begin(),
        }
        engine = {
            "Object": lambda: zan.RigidBody("b"),
            "Frame": lambda: zan.RigidBody("b").getFrame(),
            "EventListener": zan.StepEventListener,
            "ElementaryConstraint": lambda: self.assembly().getConstraints()[0].getMotor1D(),
            "TargetSpeedController": lambda: self.assembly().getConstraints()[0].getMotor1D(),
        }
        if module == "_zan" and class_name in engine:
            return engine[class_name]()
        if class_name in made and (module in ("_zan", "_korvo_zan", "_korvo_object") or class_name == "SwigPyIterator"):
            return made[class_name]()
        cls = self.proxy(class_name, module)
        if cls is None:
            raise LookupError(f"no sample of class {class_name}")
        return cls()

    def argument(self, kind, owner, name=""):
        """A valid argument `name` of native type `kind` for a method of
        `owner`: texts that name files and bundle paths name real ones, so
        that a load goes as far as the argument that is None."""
        zan, kz = self.zan, self.kz
        texts = {"bundle_paths": BUNDLES, "korvo_file": ARM, "korvofile": ARM, "key": ARM,
                 "source": pathlib.Path(ARM).read_text()}
        base = re.sub(r"\bconst\b|[&*]", "", kind).strip()
        base = re.sub(r"\s+", " ", base)
        if base in ("double", "float", "zan::TimeStamp", "zan::Real"):
            return 0.0
        if base in ("int", "long", "size_t", "ptrdiff_t", "unsigned int", "unsigned long", "std::uint32_t",
                    "int64_t") or base.endswith(
                ("::difference_type", "::size_type")):
            return 0
        if base == "bool":
            return False
        if base in ("std::string", "zan::Name") or base.startswith("std::unordered_set< std::string >::"):
            return texts.get(name, "x")
        if base.startswith("std::unordered_set< std::string"):
            return kz.StringSet()
        if base == "std::pair< std::string,Korvo::Core::Any >":
            return kz.Entry("k", kz.Any(1.0))
        if base == "Korvo::Errors":
            return []
        if base.startswith("enum "):
            return 1
        if base == "zan::RigidBody::MotionControl":
            return 3
        if base == "zan::Vec3":
            return (0.0, 0.0, 0.0)
        if base == "zan::Quat":
            return (0.0, 0.0, 0.0, 1.0)
        if base == "PySliceObject":
            return slice(0, 0)
        if base == "PyObject":
            return lambda *arguments: None
        if base == "swig::SwigPyIterator":
            return owner.begin() if owner is not None and hasattr(owner, "begin") else self.instance(
                "SwigPyIterator", "_korvo_object")
        if base == "Korvo::Core::Any":
            return kz.Any(1.0)
        element = re.match(r"^std::vector< (.*) >::value_type$", base)
        if element:
            return self.argument(element.group(1), None)
        if base.startswith("std::vector<"):
            if "const" in kind or "&" not in kind:
                return []  # any sequence converts
            filled = {"std::vector< std::shared_ptr< Korvo::Core::Object > >": kz.ObjectVector,
                      "std::vector< std::pair< std::string,Korvo::Core::Any > >": kz.EntryVector}
            return filled[base]() if base in filled else type(owner)()  # a list's swap takes another of its class
        shared = re.match(r"^std::shared_ptr< (.*) >$", base)
        if shared:
            return self.shared(shared.group(1))
        engine = {
            "zanSDK::Simulation": zan.Simulation,
            "zanSDK::Assembly": lambda: zan.Assembly("a"),
            "zanSDK::AssemblyRef": lambda: zan.Assembly("a"),
            "zan::RigidBody": lambda: zan.RigidBody("b"),
            "zan::RigidBodyRef": lambda: zan.RigidBody("b"),
            "zan::Constraint": lambda: self.assembly().getConstraints()[0],
            "zanSDK::EventListener": zan.StepEventListener,
            "zanCollide::ShapeRef": lambda: self.assembly().getRigidBodies()[1].getGeometries()[0].getShape(),
            "osg::Group": zan.Group,
            "zanOSG::ExampleApplication": self.application,
            "zanOSG::ExampleApplicationListener": zan.ExampleApplicationListener,
            "zan::Uuid": zan.Uuid,
            "KorvoZan::Result": lambda: self.arm()[1],
            "Korvo::Core::Api::KorvoContext": lambda: kz.KorvoContext([BUNDLES]),
            "KorvoZan::OutputSignalListener": lambda: kz.OutputSignalListener(self.assembly(), self.scene()),
            "KorvoZan::OsgZimoAdapter": kz.OsgZimoAdapter,
            "AssemblyKorvoObjectPair": kz.AssemblyKorvoObjectPair,
        }
        if base in engine:
            return engine[base]()
        raise LookupError(f"no sample of type {kind}")

    def shared(self, held):
        kz = self.kz
        others = {
            "Korvo::Core::Object": kz.Object,
            "Korvo::Error": lambda: kz.Error(1, 1, 1, "x"),
            "Korvo::ErrorReporter": kz.ErrorReporter,
            "Korvo::Plugin": kz.UrdfPlugin,
            "KorvoZan::ZanCache": kz.ZanCache,
            "KorvoZan::KorvoToZanMapper": lambda: self.arm()[1].korvo_to_zan_mapper(),
            "KorvoZan::ZimoInputListener": self.input_listener,
            "zimo::Server": self.server,
        }
        if held in others:
            return others[held]()
        if held.startswith("Korvo::"):
            return self.model(held[len("Korvo::"):])
        raise LookupError(f"no sample of type std::shared_ptr< {held} >")


def child(module, start):
    """Runs the cases of `module` from number `start` on (see child_cases)."""
    import importlib
    samples = Samples()
    extension = importlib.import_module("korvo." + module)
    for number, (case, name, owner, parameters, position) in enumerate(cases(module)):
        if number >= start:
            child_cases.run_case(number, case, lambda: call(samples, extension, module, name, owner, parameters,
                                                            position))
    child_cases.finish()


def call(samples, extension, module, name, owner, parameters, position):
    """Calls function `name` with None at `position` and valid arguments
    elsewhere; a missing sample is reported as such, not as an outcome."""
    try:
        arguments = []
        # An instance of the method's class, whose kin the other arguments
        # are made from (another list of its class, an iterator of it).
        instance = samples.instance(owner, module) if owner is not None and parameters else None
        if owner is not None:
            arguments.append(None if position == 0 else instance)
        for index, (parameter, kind) in enumerate(parameters):
            at = index + (owner is not None)
            arguments.append(None if at == position else samples.argument(kind, instance, parameter))
    except LookupError as missing:
        return MissingSample(str(missing))
    getattr(extension, name)(*arguments)
    return True


class MissingSample(str):
    """The test has no valid argument of a type: the case could not be made."""

    def __repr__(self):
        return "MissingSample(" + str.__repr__(self) + ")"


def run_module(module, workdir):
    """{case: outcome} of every case of `module` (see child_cases)."""
    return child_cases.run_children(f"import call_table; call_table.child({module!r}, {{start}})", workdir)
