"""Writes the package's type stubs (.pyi) from the built extension and the field
table, so that an editor and mypy know every call, every Report column and every
Settings key with its type.

    PYTHONPATH=build/python python3 python/makestubs.py build/python/zorvek88
"""

import pathlib
import re
import sys

# The built package, not the sources beside this script.
sys.path = [p for p in sys.path if pathlib.Path(p or ".").resolve() != pathlib.Path(__file__).parent]

import zorvek88._native as native
import zorvek88._virtual as virtual
from zorvek88._calls import split_parameters
from zorvek88._native import report_fields, settings_fields

# Where pybind11's signature says only "object", "dict" or "list".
RETURNS = {
    "read_settings": "Settings", "load_settings": "Settings", "__next__": "Report",
    "__enter__": "Module", "status": "dict[str, Any]", "list_modules": "list[dict[str, Any]]",
    "check_settings": "list[str]", "report_fields": "list[str]",
    "settings_fields": "list[dict[str, Any]]", "received_codes": "list[int]",
}
PARAMETERS = {
    "settings": "Settings | dict[str, Any] | None",
    "path_or_settings": "str | os.PathLike[str] | Settings | dict[str, Any]",
    "path": "str | os.PathLike[str]",
}
SIGNATURE = re.compile(r"^(\w*)\((.*)\) -> (.+)$")


def type_text(text):
    text = re.sub(r"zorvek88\._(?:native|virtual)\.", "", text.strip())
    # A call defined before its class was named shows the C++ type.
    text = text.replace("(anonymous namespace)::BenchModule", "VirtualModule")
    text = text.replace("List[", "list[").replace("Dict[", "dict[").replace("Tuple[", "tuple[")
    return {"dict": "dict[str, Any]", "list": "list[Any]", "object": "Any",
            "tuple": "tuple[Any, ...]", "bytes": "bytes"}.get(text, text)


def stub_of(name, call, indent, is_method):
    doc = (getattr(call, "__wrapped__", call).__doc__ or "").strip()
    found = SIGNATURE.match(doc.splitlines()[0]) if doc else None
    if not found:
        return [f"{indent}def {name}(self, *args: Any, **kwargs: Any) -> Any: ..."]
    params = []
    for param in split_parameters(found.group(2)):
        pname, _, rest = param.partition(":")
        pname = pname.strip()
        if pname == "self":
            params.append("self")
            continue
        ptype, _, default = rest.partition("=")
        ptype = PARAMETERS.get(pname, type_text(ptype))
        params.append(f"{pname}: {ptype}" + (" = ..." if default.strip() else ""))
    if is_method and (not params or params[0] != "self"):
        params.insert(0, "self")
    returns = RETURNS.get(name, type_text(found.group(3)))
    if name == "__init__":
        returns = "None"
    summary = doc.split("\n", 1)[1].strip() if "\n" in doc else ""
    lines = [f"{indent}def {name}({', '.join(params)}) -> {returns}:"]
    lines += [f'{indent}    """{summary}"""' if summary else f"{indent}    ...",
              ""] if summary else [f"{indent}    ...", ""]
    return lines


def stub_class(cls):
    lines = [f"class {cls.__name__}:", f'    """{(cls.__doc__ or "").strip()}"""', ""]
    for name, value in sorted(vars(cls).items()):
        if name.startswith("__") and name not in ("__init__", "__enter__", "__exit__",
                                                   "__iter__", "__next__"):
            continue
        if name.startswith("_") and not name.startswith("__"):
            continue
        if isinstance(value, property):
            getter = stub_of(name, value.fget, "    ", True)
            returns = getter[0].rsplit("-> ", 1)[1].rstrip(":")
            lines += ["    @property", f"    def {name}(self) -> {returns}: ...", ""]
            if value.fset is not None:
                lines += [f"    @{name}.setter", f"    def {name}(self, value: {returns}) -> None: ...", ""]
        elif isinstance(value, staticmethod):
            lines += ["    @staticmethod"] + stub_of(name, value.__func__, "    ", False)
        elif callable(value):
            doc = getattr(value, "__wrapped__", value).__doc__ or ""
            if name == "__init__" and not SIGNATURE.match(doc.strip().split("\n")[0]):
                continue  # no constructor: made by the module's calls only
            if name == "__exit__":
                lines += ["    def __exit__(self, exc_type: Any, exc_value: Any, traceback: Any)"
                          " -> None: ...", ""]
            else:
                lines += stub_of(name, value, "    ", True)
    return lines


HEADER = ["# Generated at build time from the extension (python/makestubs.py).",
          "import os", "from typing import Any, Iterator, Optional", "",
          "from .report import Report", "from .settings import Settings", ""]


def stub_extension(extension):
    lines = list(HEADER)
    classes = [c for c in vars(extension).values() if isinstance(c, type)]
    for cls in classes:
        lines += stub_class(cls) + [""]
    for name, value in sorted(vars(extension).items()):
        if callable(value) and not isinstance(value, type) and not name.startswith("_"):
            lines += stub_of(name, value, "", False)
    return "\n".join(lines).replace("def __iter__(self) -> ReportStream:",
                                    "def __iter__(self) -> Iterator[Report]:") + "\n"


def report_stub():
    import zorvek88.sim as sim
    sim.reset()
    sim.plug()
    with sim.Module() as module:
        report = next(module.stream())
    sim.reset()
    lines = ['"""One real-time report of Module.stream(), as a named tuple."""',
             "from typing import NamedTuple", "", "", "class _Columns(NamedTuple):"]
    lines += [f"    {field}: {type(value).__name__}" for field, value in
              zip(report_fields(), report)]
    lines += ["", "", "class Report(_Columns):",
              '    """The columns of the CSV; monotonic_s: time.monotonic() when taken in."""',
              "    monotonic_s: float", ""]
    return "\n".join(lines)


def settings_stub():
    setter = {"bool": "bool | int", "int": "int | float | str", "float": "float | int | str",
              "str": "str"}
    lines = ['"""A module\'s settings by settings-file key."""',
             "from typing import Any, Optional", "", "FIELD_NAMES: tuple[str, ...]", "", "",
             "class Settings:", "    def __init__(self, **values: Any) -> None: ...",
             "    def as_dict(self) -> dict[str, Any]: ..."]
    for field in settings_fields():
        name, kind = field["name"], field["kind"]
        lines += ["", "    @property", f"    def {name}(self) -> Optional[{kind}]: ...",
                  f"    @{name}.setter",
                  f"    def {name}(self, value: Optional[{setter[kind]}]) -> None: ..."]
    return "\n".join(lines) + "\n"


def package_stub(extension, names):
    lines = ["# Generated at build time from the package (python/makestubs.py)."]
    own = [n for n in names if hasattr(extension, n)]
    lines.append(f"from .{extension.__name__.rsplit('.', 1)[1]} import " +
                 ", ".join(f"{n} as {n}" for n in own))
    lines.append("from .errors import " + ", ".join(
        f"{n} as {n}" for n in ["BadSettingsError", "ChooseModuleError", "Error", "FailedError",
                                "ModuleLostError", "NoModuleError", "NotFoundError",
                                "TimeoutError", "UsageError"]))
    lines += ["from .report import Report as Report", "from .settings import Settings as Settings",
              "", f"__all__: list[str]", ""]
    return "\n".join(lines)


def main(folder):
    folder = pathlib.Path(folder)
    (folder / "_native.pyi").write_text(stub_extension(native))
    (folder / "_virtual.pyi").write_text(stub_extension(virtual))
    (folder / "report.pyi").write_text(report_stub())
    (folder / "settings.pyi").write_text(settings_stub())
    common = ["Module", "ReportStream", "check_settings", "list_modules"]
    (folder / "__init__.pyi").write_text(package_stub(native, common))
    (folder / "sim.pyi").write_text(package_stub(
        virtual, common + ["VirtualModule", "plug", "modules", "reset"]))
    (folder / "py.typed").write_text("")


if __name__ == "__main__":
    main(sys.argv[1])
