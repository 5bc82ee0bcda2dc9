"""Checks of the arguments the package hands to the library, and how the
messages write them. Misuse is a TypeError or a ValueError, never a call."""

from __future__ import annotations

from typing import TYPE_CHECKING, Optional, Union

if TYPE_CHECKING:
    from ._models import Model

UINT32_MAX = 0xFFFFFFFF
INT32_MIN, INT32_MAX = -(1 << 31), (1 << 31) - 1
CODE_MAX = 0xFFFF

ModelName = Union[str, bytes, "Model"]
"""What a call that takes a model takes: its name (str or bytes) or a
camdb.Model, which stands for its name."""


def _as_model(model: object) -> Optional[Model]:
    from ._models import Model  # imported here: _models imports this module

    return model if isinstance(model, Model) else None


def model_name(model: ModelName) -> str:
    """The model's name as text: a Model's name, bytes read as 8-bit text."""
    if isinstance(model, str):
        return model
    if isinstance(model, bytes):
        return model.decode("latin-1")
    return model.name


def model_bytes(model: ModelName, what: str = "model") -> bytes:
    """A model name as the library reads it: 8-bit text without a zero byte."""
    if isinstance(model, str):
        try:
            name = model.encode("latin-1")
        except UnicodeEncodeError:
            raise ValueError(f"the {what} {model!r} holds a character beyond 8 bits") from None
    elif isinstance(model, bytes):
        name = model
    else:
        found = _as_model(model)
        if found is None:
            raise TypeError(f"the {what} must be str, bytes or a camdb.Model, not {type(model).__name__}")
        return model_bytes(found.name, what)
    if b"\0" in name:
        raise ValueError(f"the {what} {model!r} holds a zero byte")
    return name


def integer(value: object, what: str, low: int, high: int) -> int:
    """An int argument (no bool, no float) within [low, high]."""
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError(f"the {what} must be an int, not {type(value).__name__}")
    if not low <= value <= high:
        raise ValueError(f"the {what} {value} is outside {low}..{high}")
    return int(value)


def property_code(code: object) -> int:
    """A property code of the decoded calls: an int from 0 to 0xFFFF."""
    if isinstance(code, bool) or not isinstance(code, int):
        raise TypeError(f"the property code must be an int, not {type(code).__name__}")
    if not 0 <= code <= CODE_MAX:
        shown = f"0x{code:X}" if code > 0 else str(code)
        raise ValueError(f"the property code {shown} is out of range (0 to 0xFFFF)")
    return int(code)


def code_text(code: int) -> str:
    """A property code as messages write it: 0xD00A."""
    return f"0x{code:04X}"


def model_text(model: ModelName) -> str:
    """A model name as messages write it: 'Fennic K6'."""
    return repr(model_name(model))


def mode_text(mode: Optional[int]) -> str:
    """"" for no mode (a null mode pointer), else " in mode 4"."""
    return "" if mode is None else f" in mode {mode}"
