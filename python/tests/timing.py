"""Times the package's property calls against bare ctypes: one bare call of the same
function with its arguments and buffer made beforehand, passed as cheaply as ctypes
takes them (the code as an int, the buffer and count by reference), and the bare
answer, the least ctypes code that gets the same bytes: that size query, a new
buffer of the size, the fill, the bytes copied out. The bounds hold against the
bare answer.

The package keeps nothing between calls, so every call is cold: it checks its
arguments, makes the size query and the fill into a new buffer, and decodes.
Every timer runs in turn, round after round, and each keeps its best round, so a
busy machine slows a call and its floor alike and the minima stay comparable.
Run as a script for the table of BENCHMARKS.md:

    CAMDB_LIBRARY=build/native-release/libcamdb.so.6 /usr/bin/python3 python/tests/timing.py
"""

from __future__ import annotations

import ctypes
import sys
import timeit
from ctypes import byref, c_char, c_int32, c_uint32
from pathlib import Path
from typing import Dict, NamedTuple, Optional

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "src"))

import camdb  # noqa: E402

# (function, model, code, mode): descriptions of a UINT8 enumeration with a mode and
# a UINT32 fixed value, then answers whose size grows: an AUINT32 list, the counted
# names of a STR; then values, of a UINT32 and of a STR. A value takes no mode.
CASES = [
    ("CDGetDevicePropDesc", "Fennic K6", 0xD00A, 4),
    ("CDGetDevicePropDesc", "Fennic K6", 0x5A02, None),
    ("CDGetDevicePropDesc", "Fennic K6", 0xD048, None),
    ("CDGetDevicePropDesc", "Fennic K1", 0xD032, None),
    ("CDGetDevicePropValue", "Fennic K6", 0x5A02, None),
    ("CDGetDevicePropValue", "Fennic K1", 0xD032, None),
]

# Per function: the package's raw call, its decoded call and the decoder alone.
CALLS = {
    "CDGetDevicePropDesc": ("camdb.library().device_prop_desc(model, code, mode)",
                            "camdb.device_prop_desc(model, code, mode)", "camdb.decode_prop_desc(answer, code)"),
    "CDGetDevicePropValue": ("camdb.library().device_prop_value(model, code)", "camdb.device_prop_value(model, code)",
                             "camdb.decode_prop_value(answer, data_type)"),
}
RAW_BOUND, DECODED_BOUND = 3, 10  # times the floor


def bare_answer(function, name: bytes, code: int, mode_ref) -> bytes:
    """The bytes of an answer in bare ctypes: the size query, then the fill."""
    size = c_uint32()
    function(name, code, byref(size), None, mode_ref)
    buffer = (c_char * size.value)()
    function(name, code, byref(size), byref(buffer), mode_ref)
    return buffer.raw


class Timing(NamedTuple):
    call: float  # ns per call: one bare call (ctypes.CDLL)
    floor: float  # the bare answer: size query and fill, as the package makes them
    raw: float  # the package's raw call
    decoded: float  # its decoded call
    decoder: float  # the decoder alone, as on the first call of an answer
    size: int


def measure(function: str, model: str, code: int, mode: Optional[int], rounds: int = 60,
            number: int = 1000) -> Timing:
    raw_call, decoded_call, decoder = CALLS[function]
    context = {"camdb": camdb, "model": model, "code": code, "mode": mode}
    raw = eval(raw_call, context)
    decoded = eval(decoded_call, context)
    path = camdb.library().path
    count, mode_value = c_uint32(len(raw)), c_int32(mode or 0)
    buffer = ctypes.create_string_buffer(len(raw))
    context.update({
        "bare": getattr(ctypes.CDLL(path), function), "bare_answer": bare_answer,
        "name": model.encode("latin-1"), "code_arg": code, "count": byref(count), "buffer": byref(buffer),
        "mode_arg": None if mode is None else byref(mode_value),
        "answer": raw, "data_type": decoded.data_type,
    })
    statements = {
        "call": "bare(name, code_arg, count, buffer, mode_arg)",
        "floor": "bare_answer(bare, name, code_arg, mode_arg)",
        "raw": raw_call,
        "decoded": decoded_call,
        "decoder": decoder,
    }
    # The bare calls make the call the package makes.
    assert eval(statements["call"], context) == 0 and buffer.raw == raw
    assert eval(statements["floor"], context) == raw
    timers = {k: timeit.Timer(s, globals=context) for k, s in statements.items()}
    best: Dict[str, float] = {k: float("inf") for k in statements}
    for _ in range(rounds):
        for k, timer in timers.items():
            best[k] = min(best[k], timer.timeit(number) / number * 1e9)
    return Timing(best["call"], best["floor"], best["raw"], best["decoded"], best["decoder"], len(raw))


def best_of(a: Timing, b: Timing) -> Timing:
    """The best of two measurements, timer by timer."""
    return Timing(*(min(x, y) for x, y in zip(a[:-1], b[:-1])), a.size)


def table() -> str:
    lines = [
        "| Call | Bytes | One bare call ns | Bare answer ns | Raw ns | Raw / bare answer | Raw / one call "
        "| Decoded ns | Decoded / bare answer | Decoded / one call | Decoder alone ns |",
        "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|",
    ]
    for function, model, code, mode in CASES:
        t = measure(function, model, code, mode)
        what = "value" if function == "CDGetDevicePropValue" else f"mode {mode}"
        lines.append(f"| `\"{model}\" 0x{code:04X} {what}` | {t.size} | {t.call:.0f} | {t.floor:.0f} | "
                     f"{t.raw:.0f} | {t.raw / t.floor:.2f} | {t.raw / t.call:.2f} | {t.decoded:.0f} | "
                     f"{t.decoded / t.floor:.2f} | {t.decoded / t.call:.2f} | {t.decoder:.0f} |")
    return "\n".join(lines)


if __name__ == "__main__":
    print(table())
