"""What makes the classes and functions that SWIG writes read as Python.

Every module of the package calls `finish(globals())` as its last line:

- its classes get the members written in Python (korvo/_members.py);
- each function and method gets a `__signature__` with Python names and
  types, read from its docstring when it is first asked for
  (korvo/_signatures.py), so that `inspect.signature` and `help()` show it;
  the native function behind it and its docstring stay as they are;
- the classes whose objects a script looks at most get a repr that names
  the object and its main values (korvo/_reprs.py);
- a list class copies: `copy.copy` (and, for a list of values,
  `copy.deepcopy`) gives a list of its own; an Any, which nothing changes,
  is its own copy;
- no object pickles: a simulation, and everything that belongs to one or to
  a loaded model, stays in the process that made it.
"""

import functools
import inspect
import sys
import types

from . import _members, _reprs, _signatures


class NativeFunction(functools.partial):
    # A native function of a module as Python sees it: called as the
    # function itself, with its name, docstring and Python signature.
    __slots__ = ()

    def __get__(self, instance, owner=None):
        # Bound like a function (inspect and help take it for one).
        return self if instance is None else types.MethodType(self, instance)

    def __repr__(self):
        return f"<function {self.__module__}.{self.__qualname__}>"


class LazySignature(inspect.Signature):
    """A signature read from a docstring when it is first used: reading the
    docstrings of every function at import would cost more than the import."""

    __slots__ = ("_make",)

    def __init__(self, parameters=None, *, return_annotation=inspect.Signature.empty, make=None, **validate):
        self._make = make
        if make is None:
            super().__init__(parameters, return_annotation=return_annotation, **validate)

    def _made(self):
        if self._make is not None:
            made, self._make = self._make(), None
            self._parameters, self._return_annotation = made.parameters, made.return_annotation

    @property
    def parameters(self):
        self._made()
        return self._parameters

    @property
    def return_annotation(self):
        self._made()
        return self._return_annotation


def _signature(doc, types_, method, constructor=False, owner=None):
    return LazySignature(make=lambda: _signatures.merged_signature(_signatures.prototypes(doc), types_, method,
                                                                    constructor, owner))


def native_function(native, qualname, module, types_, method=False, owner=None):
    """The NativeFunction of a builtin function of the module."""
    function = NativeFunction(native)
    doc = native.__doc__
    function.__dict__.update(__name__=qualname.rsplit(".", 1)[-1], __qualname__=qualname, __module__=module,
                             __doc__=doc)
    if doc and "(" in doc:
        function.__dict__["__signature__"] = _signature(doc, types_, method, owner=owner)
    return function


def _refuse_pickling(self, protocol=None):
    raise TypeError(f"cannot pickle '{type(self).__name__}' object: a simulation, and every object of it or of a "
                    "loaded model, stays in the process that made it; load the model in each process")


def _same(self):
    return self


def _same_in(self, memo):
    return self


def _copy_list(self):
    return type(self)(self)


def _deep_copy_list(self, memo):
    return type(self)(self)


def is_proxy_class(cls):
    return isinstance(cls, type) and isinstance(vars(cls).get("thisown"), property)


def _finish_class(cls, module, types_, make_method):
    for name, value in list(vars(cls).items()):
        qualname = f"{cls.__name__}.{name}"
        if type(value).__name__ == "instancemethod" and isinstance(value.__func__, types.BuiltinFunctionType):
            setattr(cls, name, make_method(native_function(value.__func__, qualname, module, types_, True, cls)))
        elif isinstance(value, staticmethod) and isinstance(value.__func__, types.BuiltinFunctionType):
            setattr(cls, name, staticmethod(native_function(value.__func__, qualname, module, types_, owner=cls)))
        elif name == "__init__" and isinstance(value, types.FunctionType) and value.__doc__:
            value.__signature__ = _signature(value.__doc__, types_, True, constructor=True, owner=cls)
    if getattr(cls, "__reduce_ex__", None) is not _refuse_pickling:
        cls.__reduce_ex__ = _refuse_pickling
    if cls.__name__ == "Any" and module.endswith(".korvo_object"):
        # A value that nothing changes: a copy is the value itself.
        cls.__copy__ = _same
        cls.__deepcopy__ = _same_in
    elif hasattr(cls, "push_back") and hasattr(cls, "__len__"):
        cls.__copy__ = _copy_list
        if "shared_ptr" not in (cls.__init__.__doc__ or ""):
            cls.__deepcopy__ = _deep_copy_list
    represent = _reprs.REPRS.get((module.rsplit(".", 1)[-1], cls.__name__))
    if represent:
        cls.__repr__ = represent
    elif getattr(vars(cls).get("__repr__"), "__name__", None) == "_swig_repr" and any(
            getattr(klass.__dict__.get("__repr__"), "__module__", None) == _reprs.__name__
            for klass in cls.__mro__[1:]):
        # A class of a model type reads as the Object it is.
        del cls.__repr__


def finish(namespace):
    """Finishes the module whose globals are `namespace`."""
    module = namespace["__name__"]
    types_ = _signatures.Types(sys.modules[module])
    make_method = namespace["_swig_new_instance_method"]
    _members.add(namespace, [value for name, value in namespace.items()
                             if not name.startswith("_") and is_proxy_class(value) and value.__module__ == module])
    for name, value in list(namespace.items()):
        if name.startswith("_"):
            continue
        if is_proxy_class(value) and value.__module__ == module:
            _finish_class(value, module, types_, make_method)
        elif isinstance(value, types.BuiltinFunctionType):
            namespace[name] = native_function(value, name, module, types_)
