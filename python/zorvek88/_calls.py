"""Argument type errors in one line: pybind11 lists every signature of a call
it could not match on several lines; a script's log wants the argument, the
kind it wants and the value given."""

import functools
import os
import re

_SIGNATURE = re.compile(r"^\s*1\. [\w.]*\((.*)\)(?: -> .*)?$", re.MULTILINE)


def split_parameters(text):
    """The parameters of a pybind11 signature line, as written, split at the
    commas outside brackets."""
    params, depth, current = [], 0, ""
    for char in text + ",":
        if char == "," and depth == 0:
            if current.strip():
                params.append(current.strip())
            current = ""
            continue
        depth += char in "[(" and 1 or 0
        depth -= char in "])" and 1 or 0
        current += char
    return params


def _parameters(text):
    """(name, kind) of each parameter of a pybind11 signature line."""
    params = []
    for param in split_parameters(text):
        name, _, kind = param.partition(":")
        params.append((name.strip(), kind.split("=")[0].strip()))
    return params


def _fits(kind, value):
    kind = kind.rsplit(".", 1)[-1] if kind.startswith("zorvek88.") else kind
    if kind.startswith("Optional["):
        return value is None or _fits(kind[len("Optional["):-1], value)
    if kind == "int":
        return isinstance(value, int) or hasattr(value, "__index__")
    if kind == "float":
        return isinstance(value, (int, float))
    if kind == "bool":
        return isinstance(value, bool)
    if kind == "str":
        return isinstance(value, (str, os.PathLike))
    if kind.startswith("List["):
        return isinstance(value, (list, tuple))
    return True


def _one_line(call, error, args, kwargs):
    name = call.__name__
    found = _SIGNATURE.search(str(error))
    params = _parameters(found.group(1)) if found else []
    if name == "__init__":  # a constructor's signature leaves self out
        params.insert(0, ("self", "object"))
    given = dict(zip((p for p, _ in params), args))
    given.update(kwargs)
    for param, kind in params:
        if param in given and not _fits(kind, given[param]):
            value = given[param]
            return TypeError(f"{name}(): {param} must be {kind}, not "
                             f"{type(value).__name__} ({value!r})")
    wanted = ", ".join(f"{p}: {k}" for p, k in params if p != "self")
    return TypeError(f"{name}(): takes ({wanted})")


def one_line_type_errors(call):
    """call, raising its argument type errors as one line."""

    @functools.wraps(call)
    def checked(*args, **kwargs):
        try:
            return call(*args, **kwargs)
        except TypeError as error:
            if "incompatible function arguments" not in str(error) and \
                    "incompatible constructor arguments" not in str(error):
                raise
            raise _one_line(call, error, args, kwargs) from None

    return checked


def wrap_class(cls):
    """Every public method of a pybind11 class, and its constructor, with one-line
    argument type errors."""
    for attr in ["__init__"] + [a for a in vars(cls) if not a.startswith("_")]:
        value = vars(cls).get(attr)
        if callable(value) and type(value).__name__ in ("builtin_function_or_method",
                                                        "instancemethod", "function"):
            setattr(cls, attr, one_line_type_errors(value))
    return cls
