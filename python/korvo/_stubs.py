"""Writes the stub files of the package (one .pyi per module, and py.typed),
from the same docstrings that the modules' signatures are read from
(korvo/_signatures.py), so that an editor completes what the modules take
and give, and the two never disagree. The build runs it:

    python3 -m korvo._stubs <package folder> <module>...
"""

import importlib
import inspect
import pathlib
import re
import sys
import types

from . import _proxies, _signatures

HEADER = "# Written by korvo/_stubs.py from the docstrings of korvo.{}; do not edit.\n"


def _parameter_text(name, python, default):
    text = name
    if python.text:
        text += ": " + python.text
    if default is not inspect.Parameter.empty:
        text += " = ..."
    return text


def _definition(name, found, types_, method, constructor, owner, indent, decorator=None):
    """The stub lines of one function: one definition, or one per prototype
    with @overload when it has several."""
    lines = []
    for prototype in found:
        parameters = ["self"] if method else []
        for parameter, python, default in _signatures.parameters_of(prototype, types_, method, owner):
            parameters.append(_parameter_text(parameter, python, default))
        if parameters:
            parameters.append("/")
        if constructor or not prototype.result:
            result = "None"
        else:
            result = types_.python(prototype.result, result=True).text or "Any"
        if decorator:
            lines.append(indent + decorator)
        if len(found) > 1:
            lines.append(indent + "@overload")
        lines.append(f"{indent}def {name}({', '.join(parameters)}) -> {result}: ...")
    return lines


def _class_lines(cls, types_):
    bases = [_name(base, cls.__module__) for base in cls.__bases__ if base is not object]
    lines = [f"class {cls.__name__}{'(' + ', '.join(bases) + ')' if bases else ''}:"]
    for name, value in vars(cls).items():
        if name.startswith("__") and name not in ("__init__", "__len__", "__getitem__", "__setitem__",
                                                  "__delitem__", "__iter__", "__bool__", "__str__", "__eq__",
                                                  "__ne__", "__hash__", "__next__", "__add__", "__sub__",
                                                  "__iadd__", "__isub__"):
            continue
        if name.startswith("_") and not name.startswith("__"):
            continue
        function = value.__func__ if type(value).__name__ == "instancemethod" else value
        if isinstance(value, staticmethod):
            found = _signatures.prototypes(value.__func__.__doc__)
            lines += _definition(name, found, types_, False, False, cls, "    ", "@staticmethod")
        elif isinstance(function, (_proxies.NativeFunction, types.FunctionType)):
            found = _signatures.prototypes(function.__doc__)
            if found:
                lines += _definition(name, found, types_, True, name == "__init__", cls, "    ")
        elif isinstance(value, property):
            if name != "thisown":
                lines.append(f"    {name}: Any")
        elif isinstance(value, (int, float, str)):
            lines.append(f"    {name}: {type(value).__name__}")
    if len(lines) == 1:
        lines.append("    ...")
    return lines


def _name(cls, module):
    if cls.__module__ == module:
        return cls.__name__
    return cls.__module__.rsplit(".", 1)[-1] + "." + cls.__name__


def render(module):
    """The stub text of one module of the package."""
    types_ = _signatures.Types(module)
    body, reexported = [], []
    for name, value in vars(module).items():
        if name.startswith("_"):
            continue
        if _proxies.is_proxy_class(value):
            if value.__module__ == module.__name__:
                body += [""] + _class_lines(value, types_)
            else:
                reexported.append(f"from {value.__module__.removeprefix('korvo')} import {name} as {name}")
        elif isinstance(value, _proxies.NativeFunction):
            body += [""] + _definition(name, _signatures.prototypes(value.__doc__), types_, False, False, None, "")
        elif isinstance(value, (bool, int, float, str)) and not isinstance(value, types.ModuleType):
            body.append(f"{name}: {type(value).__name__}")
    text = "\n".join(body)
    imports = ["from collections.abc import Sequence", "from typing import Any, Optional, overload"]
    for other in sorted(set(re.findall(r"\b(korvo_\w+|zan)\.[A-Z_]", text))):
        other_module = other.split(".")[0]
        if other_module != module.__name__.rsplit(".", 1)[-1]:
            imports.append(f"from . import {other_module}")
    imports = sorted(set(imports), key=imports.index)
    return HEADER.format(module.__name__.rsplit(".", 1)[-1]) + "\n".join(imports + reexported) + "\n" + text + "\n"


def write(folder, names):
    """Writes the stubs of the package's modules `names` into `folder`."""
    folder = pathlib.Path(folder)
    # All first: a module's types may be classes of another.
    modules = [importlib.import_module("korvo." + name) for name in names]
    for name, module in zip(names, modules):
        (folder / (name + ".pyi")).write_text(render(module))
    (folder / "py.typed").write_text("")


if __name__ == "__main__":
    write(sys.argv[1], sys.argv[2:])
