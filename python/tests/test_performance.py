"""The property calls, cold, against their floor, one bare ctypes call (timing.py):
raw bytes within 3x of it, a decoded description or value within 10x."""

from __future__ import annotations

import pytest

import timing

pytestmark = pytest.mark.perf


@pytest.mark.parametrize("function, model, code, mode", timing.CASES,
                         ids=lambda v: f"0x{v:04X}" if isinstance(v, int) else str(v))
def test_property_calls_stay_near_the_bare_call(function, model, code, mode):
    t = timing.measure(function, model, code, mode)
    # Other work on the machine slows the Python around the call more than the call
    # itself; a slow measurement proves nothing, so measure again before judging.
    for _ in range(4):
        if t.raw <= timing.RAW_BOUND * t.floor and t.decoded <= timing.DECODED_BOUND * t.floor:
            break
        t = timing.best_of(t, timing.measure(function, model, code, mode))
    assert t.raw <= timing.RAW_BOUND * t.floor, t
    assert t.decoded <= timing.DECODED_BOUND * t.floor, t
