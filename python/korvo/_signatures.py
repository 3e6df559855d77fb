"""Python signatures of the native functions, read from their docstrings.

SWIG writes each function's prototypes into its docstring, one line each:
``name(Type1 arg1, Type2 arg2=default) -> Result``, with the native types
spelled as C++ spells them or as the Python class that stands for them. This
module reads those lines into `Prototype` records and turns their types into
Python ones by one table, so that ``inspect.signature`` (korvo/_proxies.py)
and the stub files (korvo/_stubs.py) both come from the docstrings that the
interface files give the modules, and never disagree.

Every native function takes its arguments by position only.
"""

import collections.abc
import inspect
import re
import typing

from . import _korvo_object


class Prototype(typing.NamedTuple):
    """One prototype of a docstring: the parameters as (name, native type or
    None, default text or None), the native result type (None: not given),
    and the native types of its "Parameters" section by name, which spell
    out a type that the line names by a class no module registers."""

    name: str
    parameters: tuple
    result: typing.Optional[str]
    spelled: dict


class _Omitted:
    """The default of a parameter that some prototypes leave out: the call
    without it is another prototype, not a value that stands in for it."""

    def __repr__(self):
        return "..."


OMITTED = _Omitted()

_PROTOTYPE = re.compile(r"^(\w+)\((.*)\)(?:\s*->\s*(.+))?$")
_SPELLED = re.compile(r"^(\w+): (.+)$")


def _split_top_level(text, separator):
    """`text` split at each `separator` outside brackets of any kind."""
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        if c in "<([{":
            depth += 1
        elif c in ">)]}":
            depth -= 1
        elif c == separator and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    return [part.strip() for part in parts]


def _parameter(text):
    default = None
    pieces = _split_top_level(text, "=")
    if len(pieces) > 1:
        text, default = pieces[0], "=".join(pieces[1:])
    words = text.rsplit(None, 1)
    if len(words) == 1 or not re.fullmatch(r"\w+", words[-1]):
        return (text if re.fullmatch(r"\w+", text) else "arg", None if len(words) == 1 else text, default)
    return (words[1], words[0], default)


def prototypes(doc):
    """The prototypes that a native docstring gives, in their order."""
    found = []
    for line in (doc or "").splitlines():
        match = _PROTOTYPE.match(line.strip())
        spelled = _SPELLED.match(line.strip())
        if match:
            name, parameters, result = match.groups()
            parameters = tuple(_parameter(p) for p in _split_top_level(parameters, ",") if p)
            found.append(Prototype(name, parameters, result, {}))
        elif spelled and found:
            found[-1].spelled[spelled.group(1)] = spelled.group(2)
    return found


class PythonType(typing.NamedTuple):
    """A Python type as a runtime annotation and as stub text."""

    runtime: object
    text: str


def _of(runtime, text=None):
    return PythonType(runtime, text or runtime.__name__)


_PLAIN = {
    "str": _of(str), "float": _of(float), "int": _of(int), "bool": _of(bool),
    "None": PythonType(None, "None"), "object": PythonType(typing.Any, "Any"), "slice": _of(slice),
}
# Native types as the Python values that cross for them; "sequence"
# marks a container of the type in angle brackets.
_NATIVE = {
    "std::string": "str", "char": "str", "zan::Name": "str",
    "double": "float", "float": "float", "zan::TimeStamp": "float", "zan::Real": "float",
    "bool": "bool", "void": "None", "PyObject": "object", "PySliceObject": "slice",
    "int": "int", "long": "int", "longlong": "int", "unsignedint": "int", "unsignedlong": "int",
    "unsignedlonglong": "int", "short": "int", "size_t": "int", "std::size_t": "int", "ptrdiff_t": "int",
    "int64_t": "int", "std::int64_t": "int", "uint32_t": "int", "std::uint32_t": "int", "uint64_t": "int",
    # Enumerations cross as their integer values.
    "Korvo::Core::AnyType": "int", "zan::RigidBody::MotionControl": "int",
    "KorvoZan::ZanToKorvoTrimeshMode": "int",
}
# Native names for others.
_ALIASES = {
    "Korvo::Errors": "std::vector<std::shared_ptr<Korvo::Error>>",
    "zan::AffineMatrix4x4": "matrix",
}
_VECTORS = {"zan::Vec3": 3, "zan::Quat": 4}


def _bare(native):
    """The native type without qualifiers, references, pointers and blanks."""
    text = re.sub(r"\b(const|enum)\b", "", native)
    text = text.replace("&", "").replace("*", "")
    return re.sub(r"\s+", "", text)


def _template(text, name):
    """The arguments of `name<...>` when `text` is that template, else None."""
    if not text.startswith(name + "<") or not text.endswith(">"):
        return None
    return _split_top_level(text[len(name) + 1:-1], ",")


class Types:
    """Turns native types into Python ones. `module` is the Python module of
    the function, whose classes a docstring names by their Python names."""

    def __init__(self, module):
        self.module = module
        self._classes = None
        self._names = None
        self._named = None

    def named(self, name):
        """The type of the module's function parameters called `name`."""
        if self._named is None:
            self._named = {}
            for value in vars(self.module).values():
                if callable(value) and not isinstance(value, type):
                    for prototype in prototypes(getattr(value, "__doc__", None)):
                        for parameter, native, _ in prototype.parameters:
                            if native:
                                self._named.setdefault(parameter, native)
        native = self._named.get(name)
        return self.python(native) if native else PythonType(inspect.Parameter.empty, "")

    def _by_name(self):
        """The registered classes by their Python names, which docstrings
        give for classes of other modules too."""
        if self._names is None:
            self._names = {cls.__name__: cls for cls in self._registered().values()}
        return self._names

    def _registered(self):
        if self._classes is None:
            self._classes = {re.sub(r"\s+", "", name): cls
                             for name, cls in _korvo_object._registered_classes().items()}
        return self._classes

    def _class(self, cls, result=False):
        if result and hasattr(cls, "push_back"):
            # A list class as a result: a new list class instance or, for a
            # list returned by value, a tuple; a sequence of its items either way.
            natives = [name for name, registered in self._registered().items() if registered is cls]
            items = next(filter(None, (_template(name, "std::vector") for name in natives)), None)
            return self._sequence(self.python(items[0], True) if items else _PLAIN["object"], False)
        if cls.__module__ == self.module.__name__:
            return PythonType(cls, cls.__name__)
        return PythonType(cls, cls.__module__.rsplit(".", 1)[-1] + "." + cls.__name__)

    def _sequence(self, item, result):
        if result:
            return PythonType(tuple[item.runtime, ...], f"tuple[{item.text}, ...]")
        return PythonType(collections.abc.Sequence[item.runtime], f"Sequence[{item.text}]")

    def python(self, native, result=False):
        """The Python type of a native one; `result`: as a function gives
        it, else as a function takes it."""
        if native is None:
            return PythonType(inspect.Parameter.empty, "")
        text = _bare(native)
        text = _ALIASES.get(text, text)
        if text in _NATIVE:
            return _PLAIN[_NATIVE[text]]
        if text in _VECTORS:
            count = _VECTORS[text]
            if result:
                return PythonType(tuple[(float,) * count], "tuple[" + ", ".join(["float"] * count) + "]")
            return self._sequence(_PLAIN["float"], False)
        if text == "matrix":
            return PythonType(tuple[tuple[float, ...], ...], "tuple[tuple[float, ...], ...]")
        cls = getattr(self.module, text, None)
        if not isinstance(cls, type) and re.fullmatch(r"\w+", text):
            cls = self._by_name().get(text)
        if isinstance(cls, type):
            return self._class(cls, result)
        for suffix in ("::size_type", "::difference_type"):
            if text.endswith(suffix):
                return _PLAIN["int"]
        for suffix in ("::value_type", "::key_type"):
            if text.endswith(suffix):
                container = text[: -len(suffix)]
                items = _template(container, "std::vector") or _template(container, "std::unordered_set")
                return self.python(items[0], result) if items else _PLAIN["object"]
        registered = self._registered().get(text)
        if registered is not None:
            return self._class(registered, result)
        for name in ("std::shared_ptr", "zan::ref_ptr", "std::optional"):
            arguments = _template(text, name)
            if arguments:
                inner = self.python(arguments[0], result)
                base = self._registered().get("std::shared_ptr<Korvo::Core::Object>")
                if name == "std::shared_ptr" and inner.text == "Any" and arguments[0].startswith("Korvo::") and base:
                    # A model class without a Python class of its own: an
                    # Object, as results bring it.
                    return self._class(base)
                if name != "std::optional":
                    return inner
                return PythonType(typing.Optional[inner.runtime], f"Optional[{inner.text}]")
        if text.endswith("Ref") and text[:-3] in self._registered():
            return self._class(self._registered()[text[:-3]])
        for name in ("std::vector", "zan::Vector"):
            arguments = _template(text, name)
            if arguments:
                item = self.python(arguments[0], result)
                if result and name == "zan::Vector" or result and "shared_ptr" in arguments[0]:
                    return PythonType(list[item.runtime], f"list[{item.text}]")
                return self._sequence(item, result)
        pair = _template(text, "std::pair")
        if pair:
            first, second = (self.python(t, result) for t in pair)
            return PythonType(tuple[first.runtime, second.runtime], f"tuple[{first.text}, {second.text}]")
        return _PLAIN["object"]

    def union(self, types):
        """One type that stands for all of `types`."""
        unique = []
        for t in types:
            if t.text and t.text not in (u.text for u in unique):
                unique.append(t)
        if not unique:
            return PythonType(inspect.Parameter.empty, "")
        if len(unique) == 1:
            return unique[0]
        return PythonType(typing.Union[tuple(u.runtime for u in unique)], " | ".join(u.text for u in unique))

    def default(self, text, owner=None):
        """The Python value of a default written in C++, or OMITTED; `owner`
        is the class of a method, whose constants a default may name."""
        if text is None:
            return inspect.Parameter.empty
        text = text.strip()
        literal = {"true": True, "false": False, "nullptr": None, "NULL": None, "None": None, "True": True,
                   "False": False, "zan::Name()": "", "std::string()": ""}
        if text in literal:
            return literal[text]
        if re.fullmatch(r'"[^"\\]*"', text):
            return text[1:-1]
        if re.fullmatch(r"[-+]?\d+", text):
            return int(text)
        if re.fullmatch(r"[-+]?(\d+\.\d*|\.\d+)([eE][-+]?\d+)?", text):
            return float(text)
        # A constant of a class: its value in Python, where the class has it.
        parts = text.split("::")
        cls = getattr(self.module, parts[-2], None) if len(parts) >= 2 else owner
        value = getattr(cls, parts[-1], None) if isinstance(cls, type) else None
        return value if isinstance(value, (int, float, str)) else OMITTED


def parameters_of(prototype, types, method, owner=None):
    """The prototype's parameters as (name, PythonType, default), without
    `self` for a method. A parameter whose docstring gives no type (one
    written by hand) takes the type that the module's other functions give
    a parameter of its name."""
    parameters = prototype.parameters[1:] if method and prototype.parameters else prototype.parameters
    found = []
    for name, native, default in parameters:
        python = types.python(native) if native else types.named(name)
        if python.text == "Any" and name in prototype.spelled:
            python = types.python(prototype.spelled[name])
        value = types.default(default, owner)
        if type(value) is int and value == 0 and isinstance(python.runtime, type) and python.runtime.__module__.startswith("korvo."):
            value = None  # a null pointer
        found.append((name, python, value))
    return found


def merged_signature(found, types, method, constructor=False, owner=None):
    """One signature for every prototype of a function: a parameter that
    some prototypes leave out is optional, one that takes several types
    takes their union, and one that prototypes name apart is named by all
    of them."""
    lists = [parameters_of(p, types, method, owner) for p in found]
    longest = max((len(p) for p in lists), default=0)
    parameters = []
    if method:
        parameters.append(inspect.Parameter("self", inspect.Parameter.POSITIONAL_ONLY))
    optional = False
    for i in range(longest):
        present = [p[i] for p in lists if len(p) > i]
        names = list(dict.fromkeys(name for name, _, _ in present))
        annotation = types.union(t for _, t, _ in present)
        defaults = [d for _, _, d in present if d is not inspect.Parameter.empty]
        optional = optional or len(present) < len(lists) or bool(defaults)
        default = inspect.Parameter.empty
        if optional:
            default = defaults[0] if defaults and all(d == defaults[0] for d in defaults) else OMITTED
        parameters.append(inspect.Parameter("_or_".join(names), inspect.Parameter.POSITIONAL_ONLY,
                                            default=default, annotation=annotation.runtime))
    if constructor:
        result = inspect.Signature.empty
    else:
        result = types.union(types.python(p.result, result=True) for p in found if p.result).runtime
        if not any(p.result for p in found):
            result = None
    return inspect.Signature(parameters, return_annotation=result)
