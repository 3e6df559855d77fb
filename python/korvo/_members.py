"""The members that classes of the modules have in Python, not in C++.

`finish` (korvo/_proxies.py) adds them to each module before it finishes
its classes, so that `help()`, the stubs and every script see them as the
class's own methods:

- every list class: `iterator()`, an iterator from the first element;
- korvo.korvo_zan's `StringSet`: a loop (and `iterator()`) runs over a tuple
  of its names at that moment, since no position in the set can be checked;
- korvo.korvo_zan's `Error.getNote()`;
- korvo.korvo_zan's `OsgZimoInputListener` offers the members of the
  `ZimoInputListener` it is;
- korvo.zan waits, at the interpreter's exit, for the threads that run
  engine code.
"""

import atexit
import types


def iterator(self):
    return self.__iter__()


def _names_iterator(self):
    return iter(self.names())


def getNote(self):
    """The note under the error's message (an ErrorNote), or None."""
    return self.noteOf(self)


# What OsgZimoInputListener takes from ZimoInputListener.
_ZIMO_INPUT_MEMBERS = ("set_autostepping_enabled", "is_autostepping_enabled", "is_zimo_signal_available",
                       "setSensorRequestCallback", "updateScene", "getScene")


def _method(cls, name, function):
    # A copy of `function` as a method of `cls`, named as one defined there.
    method = types.FunctionType(function.__code__, function.__globals__, name, function.__defaults__,
                                function.__closure__)
    method.__doc__ = function.__doc__
    method.__qualname__ = f"{cls.__name__}.{name}"
    method.__module__ = cls.__module__
    setattr(cls, name, method)


def _is_list(cls):
    return hasattr(cls, "push_back") and hasattr(cls, "__len__")


def _add_korvo_zan(namespace):
    names = namespace["StringSet"]
    _method(names, "iterator", _names_iterator)
    _method(names, "__iter__", _names_iterator)
    _method(namespace["Error"], "getNote", getNote)
    viewer, listener = namespace["OsgZimoInputListener"], namespace["ZimoInputListener"]
    for member in _ZIMO_INPUT_MEMBERS:
        setattr(viewer, member, vars(listener)[member])


def _add_zan(namespace):
    atexit.register(namespace["_at_exit"])


_BY_MODULE = {"korvo.korvo_zan": _add_korvo_zan, "korvo.zan": _add_zan}


def add(namespace, classes):
    """Adds the members to the module whose globals are `namespace`;
    `classes` are its own proxy classes."""
    for cls in classes:
        if _is_list(cls):
            # In place of SWIG's own, whose positions are not checked.
            _method(cls, "iterator", iterator)
    extra = _BY_MODULE.get(namespace["__name__"])
    if extra:
        extra(namespace)
