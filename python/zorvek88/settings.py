"""The settings object: one attribute per settings-file key (StepMode,
MaxSpeed, ...), made from the module's field table, so that its fields, kinds
and units are those of the files the window writes. Values are checked when
they are written or checked (Module.write_settings, check_settings), by the
same table and rules as the window; here each is taken in its kind, strictly:
a flag takes a bool (or 0 or 1), an integer refuses a fractional number, a
list key takes its entry's text as well as its index, and a value of another
kind raises BadSettingsError naming the key."""

import numbers

from ._native import settings_fields
from .errors import BadSettingsError

_FIELDS = settings_fields()


def _field_doc(field):
    unit = f" {field['unit']}" if field["unit"] else ""
    if field["kind"] in ("int", "float"):
        valid = f", {field['minimum']:g} to {field['maximum']:g}{unit}"
        if field["is_list"]:
            texts = "; ".join(f"{n} {t!r}" for n, t in enumerate(field["list_texts"]))
            valid += f" (a list index, or the entry's text: {texts})"
    elif field["kind"] == "str":
        valid = f", at most {field['maximum']:g} bytes of UTF-8"
    else:
        valid = ""
    return f"{field['key']} ({field['kind']}{valid})"


def _list_index(field, text):
    """The index of a list key's entry by its text (case and surrounding blanks aside)."""
    for index, entry in enumerate(field["list_texts"]):
        if text.strip().casefold() == entry.casefold():
            return index
    return None


def _converted(field, value):
    """value in field's kind, or BadSettingsError naming the key."""
    name, kind = field["name"], field["kind"]

    def refuse(why):
        raise BadSettingsError(f"Settings.{name}: {why}, not {value!r}")

    if value is None:
        return None
    if kind == "bool":
        if isinstance(value, bool):
            return value
        if isinstance(value, numbers.Integral) and value in (0, 1):
            return bool(value)
        refuse("a flag takes True or False (or 1 or 0)")
    if kind == "int":
        if field["is_list"] and isinstance(value, str):
            index = _list_index(field, value)
            if index is not None:
                return index
            if not value.strip().lstrip("-").isdigit():
                refuse("a list key takes an index or one of " +
                       ", ".join(repr(t) for t in field["list_texts"]))
        if isinstance(value, bool):
            refuse("an integer is wanted")
        if isinstance(value, numbers.Integral):
            return int(value)
        if isinstance(value, numbers.Real) and float(value).is_integer():
            return int(value)
        if isinstance(value, str):  # the text of a whole number, as a file holds it
            try:
                return int(value.strip())
            except ValueError:
                pass
        refuse("an integer is wanted")
    if kind == "float":
        if isinstance(value, numbers.Real) and not isinstance(value, bool):
            return float(value)
        if isinstance(value, str):
            try:
                return float(value.strip())
            except ValueError:
                pass
        refuse("a number is wanted")
    if isinstance(value, str):
        return value
    refuse("a text is wanted")


def _property(field):
    name = field["name"]

    def get(self):
        return self._values.get(name)

    def set(self, value):
        self._values[name] = _converted(field, value)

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
_BY_NAME = {f["name"]: f for f in _FIELDS}


def _checked_dict(values):
    """A dict of settings with the entry texts of list keys as their indices; the
    rest is left as it is for the file check to name what does not fit."""
    def taken(key, value):
        field = _BY_NAME.get(key)
        if field and field["is_list"] and isinstance(value, str):
            index = _list_index(field, value)
            return value if index is None else index
        return value
    return {k: taken(k, v) for k, v in values.items()}

for _field in _FIELDS:
    setattr(Settings, _field["name"], _property(_field))
Settings.__doc__ += "\n\nKeys:\n" + "\n".join(
    f"    {f['name']}: {_field_doc(f)}" for f in _FIELDS)
