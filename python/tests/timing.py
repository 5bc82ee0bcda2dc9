"""Times the package's property calls against their floor, the bare ctypes call of
the same function with its arguments and buffer made beforehand, passed as cheaply
as ctypes takes them: the code as an int, the buffer and count by reference.

Every timer runs in turn, round after round, and each keeps its best round, so a
busy machine slows a call and its floor alike and the minima stay comparable.
Run as a script for the table of BENCHMARKS.md:

    CAMDB_LIBRARY=build/native-release/libcamdb.so.6 /usr/bin/python3 python/tests/timing.py
"""

from __future__ import annotations

import ctypes
import sys
import timeit
from ctypes import byref, c_int32, c_uint32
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
    "CDGetDevicePropDesc": ("camdb.device_prop_desc_raw(model, code, mode)", "camdb.device_prop_desc(model, code, mode)",
                            "camdb.decode_prop_desc(answer, code)"),
    "CDGetDevicePropValue": ("camdb.device_prop_value_raw(model, code)", "camdb.device_prop_value(model, code)",
                             "camdb.decode_prop_value(answer, data_type)"),
}


class Timing(NamedTuple):
    floor: float  # ns per call: the bare call, GIL released (ctypes.CDLL)
    floor_gil: float  # the bare call holding the GIL (ctypes.PyDLL), as the package calls it
    raw: float  # the package's raw call
    decoded: float  # its decoded call
    decoder: float  # the decoder alone, as on the first call of an answer
    size: int


def measure(function: str, model: str, code: int, mode: Optional[int], rounds: int = 60,
            number: int = 1000) -> Timing:
    raw_call, decoded_call, decoder = CALLS[function]
    context = {"camdb": camdb, "model": model, "code": code, "mode": mode}
    raw = eval(raw_call, context)
    decoded = eval(decoded_call, context)  # reads the answer: later calls find their reading
    path = camdb.library().path
    count, mode_value = c_uint32(len(raw)), c_int32(mode or 0)
    buffer = ctypes.create_string_buffer(len(raw))
    context.update({
        "bare": getattr(ctypes.CDLL(path), function), "bare_gil": getattr(ctypes.PyDLL(path), function),
        "name": model.encode("latin-1"), "code_arg": code, "count": byref(count), "buffer": byref(buffer),
        "mode_arg": None if mode is None else byref(mode_value),
        "answer": raw, "data_type": decoded.data_type,
    })
    statements = {
        "floor": "bare(name, code_arg, count, buffer, mode_arg)",
        "floor_gil": "bare_gil(name, code_arg, count, buffer, mode_arg)",
        "raw": raw_call,
        "decoded": decoded_call,
        "decoder": decoder,
    }
    for floor in ("floor", "floor_gil"):  # the floors make the call the package makes
        assert eval(statements[floor], context) == 0 and buffer.raw == raw
    timers = {k: timeit.Timer(s, globals=context) for k, s in statements.items()}
    best: Dict[str, float] = {k: float("inf") for k in statements}
    for _ in range(rounds):
        for k, timer in timers.items():
            best[k] = min(best[k], timer.timeit(number) / number * 1e9)
    return Timing(best["floor"], best["floor_gil"], best["raw"], best["decoded"], best["decoder"], len(raw))


def best_of(a: Timing, b: Timing) -> Timing:
    """The best of two measurements, timer by timer."""
    return Timing(*(min(x, y) for x, y in zip(a[:-1], b[:-1])), a.size)


def table() -> str:
    lines = [
        "| Call | Bytes | Floor ns | Floor, GIL held | Raw ns | Raw / floor | Raw / floor, GIL held | Decoded ns "
        "| Decoded / floor | Decoded / floor, GIL held | Decoder alone ns |",
        "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|",
    ]
    for function, model, code, mode in CASES:
        t = measure(function, model, code, mode)
        what = "value" if function == "CDGetDevicePropValue" else f"mode {mode}"
        lines.append(f"| `\"{model}\" 0x{code:04X} {what}` | {t.size} | {t.floor:.0f} | {t.floor_gil:.0f} | "
                     f"{t.raw:.0f} | {t.raw / t.floor:.2f} | {t.raw / t.floor_gil:.2f} | {t.decoded:.0f} | "
                     f"{t.decoded / t.floor:.2f} | {t.decoded / t.floor_gil:.2f} | {t.decoder:.0f} |")
    return "\n".join(lines)


if __name__ == "__main__":
    print(table())
