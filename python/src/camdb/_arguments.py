"""Checks of the arguments the package hands to the library, and how the
messages write them. Misuse is a TypeError or a ValueError, never a call."""

from __future__ import annotations

from typing import Optional, Union

UINT32_MAX = 0xFFFFFFFF
INT32_MIN, INT32_MAX = -(1 << 31), (1 << 31) - 1


def model_bytes(model: Union[str, bytes], what: str = "model") -> bytes:
    """A model name as the library reads it: 8-bit text without a zero byte."""
    if isinstance(model, str):
        try:
            name = model.encode("latin-1")
        except UnicodeEncodeError:
            raise ValueError(f"the {what} {model!r} holds a character beyond 8 bits") from None
    elif isinstance(model, bytes):
        name = model
    else:
        raise TypeError(f"the {what} must be str or bytes, not {type(model).__name__}")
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


def code_text(code: int) -> str:
    """A property code as messages write it: 0xD00A."""
    return f"0x{code:04X}"


def model_text(model: Union[str, bytes]) -> str:
    """A model name as messages write it: 'Fennic K6'."""
    return repr(model.decode("latin-1") if isinstance(model, bytes) else model)


def mode_text(mode: Optional[int]) -> str:
    """"" for no mode (a null mode pointer), else " in mode 4"."""
    return "" if mode is None else f" in mode {mode}"
