"""The settings object: one attribute per settings-file key (StepMode,
MaxSpeed, ...), made from the module's field table, so that its fields, kinds
and units are those of the files the window writes. Values are checked when
they are written or checked (Module.write_settings, check_settings), by the
same table and rules as the window; here they are only converted to their
kind."""

from ._native import settings_fields

_FIELDS = settings_fields()
_KINDS = {"int": int, "float": float, "bool": bool, "str": str}


def _field_doc(field):
    unit = f" {field['unit']}" if field["unit"] else ""
    if field["kind"] in ("int", "float"):
        valid = f", {field['minimum']:g} to {field['maximum']:g}{unit}"
        if field["is_list"]:
            valid += " (a list index)"
    elif field["kind"] == "str":
        valid = f", at most {field['maximum']:g} bytes of UTF-8"
    else:
        valid = ""
    return f"{field['key']} ({field['kind']}{valid})"


def _property(field):
    name, kind = field["name"], _KINDS[field["kind"]]

    def get(self):
        return self._values.get(name)

    def set(self, value):
        # A bool is an int in Python; an int field takes 1 for True all the same.
        self._values[name] = value if isinstance(value, kind) else kind(value)

    return property(get, set, doc=_field_doc(field))


class Settings:
    """A module's settings by settings-file key. Settings(**values) takes any of
    the keys; keys left out are None and keep the module's value on writing."""

    __slots__ = ("_values",)

    def __init__(self, **values):
        object.__setattr__(self, "_values", {})
        for name, value in values.items():
            if name not in FIELD_NAMES:
                raise AttributeError(f"Settings has no key {name}")
            setattr(self, name, value)

    def __setattr__(self, name, value):
        if name not in FIELD_NAMES:
            raise AttributeError(f"Settings has no key {name}")
        object.__setattr__(self, name, value)

    def as_dict(self):
        """The keys that hold a value, in the order files hold them."""
        return {n: self._values[n] for n in FIELD_NAMES if self._values.get(n) is not None}

    def __eq__(self, other):
        return isinstance(other, Settings) and self.as_dict() == other.as_dict()

    def __repr__(self):
        inner = ", ".join(f"{k}={v!r}" for k, v in self.as_dict().items())
        return f"Settings({inner})"


FIELD_NAMES = tuple(f["name"] for f in _FIELDS)
for _field in _FIELDS:
    setattr(Settings, _field["name"], _property(_field))
Settings.__doc__ += "\n\nKeys:\n" + "\n".join(
    f"    {f['name']}: {_field_doc(f)}" for f in _FIELDS)
