#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/seeds/<target>/).

Each seed is a small input that reaches one path of the library, in the input
formats that the targets' comments describe. Run it again after changing a format;
the files are committed.

The property codes and the modes each tells apart come from the registry,
include/camdb/properties.h. The decoder's seeds are the library's own answers,
asked of a built libcamdb.so without sanitizers (default
build/native-release/libcamdb.so, after `make native-release`; or the path given
as the first argument).
"""
import ctypes
import hashlib
import pathlib
import re
import shutil
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parent / "seeds"
REGISTRY = ROOT.parent.parent / "include" / "camdb" / "properties.h"

# One row of the registry; the expression is the one documented beside the table.
PROPERTY_ROW = re.compile(
    r'^\s*CAMDB_PROPERTY\((0x[0-9A-F]{4}), "([^"]*)", (CAMDB_ANSWERS_DESC|CAMDB_ANSWERS_BOTH), \(([^()]*)\)\)',
    re.MULTILINE)

# Status bytes of the live script: the low three bits pick the status.
OK, NOT_AVAILABLE, HOST_ERROR = 0, 4, 6


def u8(v):
    return struct.pack("<B", v)


def u16(v):
    return struct.pack("<H", v)


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def write(target, name, data):
    path = ROOT / target
    path.mkdir(parents=True, exist_ok=True)
    (path / name).write_bytes(data)


# --- property functions ---------------------------------------------------------

DESCRIBE, VALUE, NO_MODE, UNALIGNED = 0, 1, 2, 4


def props_seed(options, code, mode, name):
    return u8(options) + u32(code) + u32(mode) + name.encode()


def registry():
    """{code: modes} for every row of the registry, the modes in the row's order."""
    text = REGISTRY.read_text()
    rows = {}
    for code, _label, _answers, modes in PROPERTY_ROW.findall(text):
        rows[int(code, 16)] = [int(mode, 0) for mode in modes.split(",") if mode.strip()]
    written = sum(line.lstrip().startswith("CAMDB_PROPERTY(") for line in text.splitlines())
    if not rows or len(rows) != written:
        sys.exit(f"{REGISTRY}: {written} rows, {len(rows)} of them in the form of the documented expression")
    return rows


# The names the seeds of a registered code ask with. A code without names here is
# asked with the first listed name that it answers.
SEED_NAMES = {
    0x0001: ["Astra Y3", "Kiva73i"],
    0x5A01: ["Vela 80, RK W8, Orla 80", "Fennic W5"],
    0x5A02: ["Astra-9X"],
    0xD00A: ["Fennic K6", "Fennic W6", "ShootingModeM"],
    0xD00C: ["Fennic K7"],
    0xD00D: ["Fennic K5"],
    0xD010: ["Fennic W9"],
    0xD011: ["Fennic H1"],
    0xD012: ["Fennic W8"],
    0xD013: ["Fennic H2"],
    0xD01C: ["Fennic K7", "Fennic K6"],
    0xD01D: ["Fennic W9"],
    0xD01E: ["Fennic W8"],
    0xD01F: ["Fennic H1"],
    0xD02C: ["Fennic K1", "Astra-9X", "Tarn40"],
    0xD02D: ["Astra Y6"],
    0xD032: ["Fennic K1", "Tarn40, Wexa60"],
    0xD040: ["Fennic K6"],
    0xD041: ["Fennic K8"],
    0xD046: ["Astra-9X", "Fennic W7"],
    0xD047: ["RK W8"],
    0xD048: ["Fennic K1"],
    0xD049: ["Fennic K1", "Fennic K8"],
}

# Code arguments beyond the registry's: one between two registered codes, and one
# whose high bits the library ignores.
OTHER_CODES = {0xD00B: ["Fennic K6"], 0x10001: ["Fennic K1"]}


def seed_modes(modes):
    """The modes a registered code's seeds use: those it tells apart, then one it
    does not (0, or 2 where 0 is among them), then no mode pointer (None)."""
    if not modes:
        return [None]
    return modes + [0 if 0 not in modes else 2, None]


def property_cases(lib):
    """(code, names, modes) in code order: every registered code, and the others."""
    rows = registry()
    stale = sorted(set(SEED_NAMES) - set(rows))
    if stale:
        sys.exit("seed names for codes the registry does not hold: " + ", ".join(f"0x{c:04X}" for c in stale))
    cases = []
    for code, modes in rows.items():
        names = SEED_NAMES.get(code) or first_answered_name(lib, code, modes)
        cases.append((code, names, seed_modes(modes)))
    cases += [(code, names, [None]) for code, names in OTHER_CODES.items()]
    return sorted(cases, key=lambda case: case[0])


def props_seeds(cases):
    n = 0
    for code, names, modes in cases:
        for name in names:
            for mode in modes:
                options = DESCRIBE | (NO_MODE if mode is None else 0) | (UNALIGNED if n % 3 == 0 else 0)
                write("props", f"{n:03d}-desc-{code:04x}", props_seed(options, code, mode or 0, name))
                n += 1
            write("props", f"{n:03d}-value-{code:04x}", props_seed(VALUE, code, 0, name))
            n += 1


# --- decoder -----------------------------------------------------------------------

# Beyond the property cases, the models and modes the C++ layer's tests decode.
LAYER_TEST_CASES = [
    (0x5A01, ["Vela Nuvo"], [None]),
    (0xD00A, ["Fennic W6"], [4]),
    (0xD00C, ["Fennic W9"], [None]),
    (0xD010, ["Fennic K6"], [None]),
    (0xD01E, ["Fennic W8"], [0x7FFE]),
    (0xD032, ["Nuvo Orla 90"], [None]),
    (0xD040, ["Fennic K6"], [1]),
    (0xD046, ["Fennic W6", "Fennic K3"], [None]),
    (0xD047, ["Fennic W8"], [None]),
    (0xD049, ["Fennic K8"], [None]),
    (0x0001, ["Fennic H2"], [None]),
]


def load_library(path):
    lib = ctypes.CDLL(str(path))
    for function in (lib.CDGetDevicePropDesc, lib.CDGetDevicePropValue):
        function.argtypes = [ctypes.c_char_p, ctypes.c_uint32, ctypes.POINTER(ctypes.c_uint32), ctypes.c_void_p,
                             ctypes.POINTER(ctypes.c_int32)]
        function.restype = ctypes.c_int32
    lib.CDEnumCamModelName.argtypes = [ctypes.POINTER(ctypes.c_uint32), ctypes.c_void_p]
    lib.CDEnumCamModelName.restype = ctypes.c_int32
    return lib


def listed_names(lib):
    """The model-name list, as CDEnumCamModelName hands it out."""
    count = ctypes.c_uint32(0)
    if lib.CDEnumCamModelName(ctypes.byref(count), None) != 0:
        sys.exit("CDEnumCamModelName refused its size query")
    buffer = ctypes.create_string_buffer(4 + 260 * count.value)
    if lib.CDEnumCamModelName(ctypes.byref(count), buffer) != 0:
        sys.exit("CDEnumCamModelName refused the list")
    return [buffer.raw[4 + 260 * i:4 + 260 * (i + 1)].split(b"\0")[0].decode() for i in range(count.value)]


def first_answered_name(lib, code, modes):
    """The first listed name whose description the code answers in some mode."""
    for name in listed_names(lib):
        if any(ask(lib.CDGetDevicePropDesc, name, code, mode) is not None for mode in modes + [None]):
            return [name]
    sys.exit(f"0x{code:04X}: no listed name is answered; give the code seed names")


def ask(function, name, code, mode):
    """The answer of a property function (size query, then the fill), or None."""
    size = ctypes.c_uint32(0)
    mode_pointer = ctypes.byref(ctypes.c_int32(mode)) if mode is not None else None
    if function(name.encode(), code, ctypes.byref(size), None, mode_pointer) != 0:
        return None
    buffer = ctypes.create_string_buffer(max(size.value, 1))
    if function(name.encode(), code, ctypes.byref(size), buffer, mode_pointer) != 0:
        return None
    return buffer.raw[:size.value]


def decoder_seeds(lib, cases):
    """Every distinct description and bare value the cases are answered with."""
    seen = set()
    n = 0
    for code, names, modes in cases + LAYER_TEST_CASES:
        for name in names:
            answers = [("desc", ask(lib.CDGetDevicePropDesc, name, code, mode)) for mode in modes]
            answers.append(("value", ask(lib.CDGetDevicePropValue, name, code, None)))
            for kind, answer in answers:
                if answer is None:
                    continue
                digest = hashlib.sha256(answer).digest()
                if digest in seen:
                    continue
                seen.add(digest)
                write("decoder", f"{n:03d}-{kind}-{code & 0xFFFF:04x}", answer)
                n += 1


# --- name rule --------------------------------------------------------------------

NAMES = [
    "Fennic K1", "fennic k1", "Fennic K1 ", " Fennic W8", "Kiva73i", "Kivax4i",
    "Vela Nuvo 80", "Fennic W8", "Nuvo Orla 80", "Orla 80", "W8", "80",
    "Vela 80, RK W8, Orla 80", "Vela 80", "Tarn40, Wexa60", "Tarn40", "Wexa60",
    "Selen60", "Selen60 MC", "60 MC", "9", "W9", "Fennic W8,", "", "ShootingModeM",
    "Astra-9X", "Fennic K8",
]


def names_seeds():
    for i, name in enumerate(NAMES):
        write("names", f"{i:03d}", name.encode())


# --- live connection --------------------------------------------------------------

def descriptor(name, status=OK):
    block = bytearray(68)
    encoded = name.encode()
    block[4:4 + len(encoded)] = encoded
    return u8(status) + bytes(block)


def device_info(model_id, name, formats, area, capabilities, capacity=44):
    """The device-information block: formats as (text, width, height), area as
    (left, right, top, bottom), capabilities as {index: word}."""
    block = bytearray(656 + 4 * min(capacity, 64))
    struct.pack_into("<I", block, 2, model_id)
    encoded = name.encode()
    block[6:6 + len(encoded)] = encoded
    struct.pack_into("<I", block, 38, len(formats))
    for k, (text, width, height) in enumerate(formats):
        entry = 42 + 32 * k
        t = text.encode()
        block[entry:entry + len(t)] = t
        struct.pack_into("<II", block, entry + 20, height, width)
    left, right, top, bottom = area
    struct.pack_into("<IIII", block, 554, bottom, left, right, top)
    count = max(capabilities) + 1 if capabilities else 0
    struct.pack_into("<H", block, 652, count)
    for index, word in capabilities.items():
        struct.pack_into("<I", block, 654 + 4 * index, word)
    data = bytes(block).rstrip(b"\0")
    return u16(len(data)) + data


PRESENT = 0x80000000
B30, B29, B28, B27 = 1 << 30, 1 << 29, 1 << 28, 1 << 27

FORMATS = [("Large:1", 2048, 1536), ("Large :2", 2048, 1536), ("Large", 1, 1), ("CRW:x", 3, 3),
           ("CRW :x", 2048, 1536), ("Medium 1:x", 1600, 1200), ("Small:3", 640, 480)]
CAPABILITIES = {1: PRESENT | B30, 26: PRESENT | B30 | B28, 33: PRESENT | B27, 40: PRESENT | B29,
                41: PRESENT | B30 | B29}


def estimate_list(entries):
    """Reply of request 28: the 8-byte header, then (format, size, quality, 3 unused)."""
    return bytes(8) + b"".join(bytes([f, s, q, 0xEE, 0xEE, 0xEE]) for f, s, q in entries)


ESTIMATES = [(1, 0, 5), (1, 2, 3), (2, 0, 0)]


def live_items(entries, length_status=OK, list_status=OK, estimate_statuses=None, length=None):
    """Item 18 with a buffer (27, 28), item 19 size query (27), item 19 (27, 28, 29...)."""
    if length is None:
        length = 8 + 6 * len(entries)
    statuses = estimate_statuses or [OK] * len(entries)
    n = (length - 8) // 6 if length >= 8 else 0
    out = u8(length_status) + u16(length)
    if length_status != OK:
        return out + u8(length_status) + u8(length_status)
    out += u8(list_status) + estimate_list(entries)[:8 + 6 * n].ljust(8 + 6 * n, b"\0")
    out += u8(OK)                      # item 19 size query: 27
    out += u8(OK) + u8(list_status)    # item 19: 27, 28
    if list_status == OK:
        for k in range(n):
            out += u8(statuses[k]) + u32(1000 * (k + 1))
            if statuses[k] != OK:
                break
    return out


def live_seed(name="Proto Z1", version=0x0500, capacity=None, info_status=OK, fail_at=0,
              connection=0x1234, options=0, items=None, info=None):
    out = u32(connection) + u8(options) + u8(fail_at) + descriptor(name)
    out += u8(OK) + u32(version)
    cap = 44
    if version & 0xFFFF >= 0x600:
        cap = capacity if capacity is not None else 44
        out += u8(OK) + u32(cap)
    if info is None:
        info = device_info(0x70339901, "Proto Z1 live", FORMATS, (0, 160, 120, 0), CAPABILITIES, cap)
    out += u8(info_status) + info
    out += items if items is not None else live_items(ESTIMATES)
    return out


def live_seeds():
    write("live", "catalogue-name", u32(7) + u8(0) + u8(0) + descriptor("Fennic K1"))
    write("live", "catalogue-alias", u32(7) + u8(1) + u8(0) + descriptor("W8"))
    write("live", "descriptor-fails", u32(7) + u8(0) + u8(0) + descriptor("Fennic K1", NOT_AVAILABLE))
    write("live", "descriptor-host-error", u32(7) + u8(0) + u8(0) + descriptor("Proto", HOST_ERROR))
    write("live", "version-05ff", live_seed(version=0x05FF))
    write("live", "version-0600", live_seed(version=0x0600, capacity=50))
    write("live", "capability-count-huge", live_seed(version=0x0600, capacity=0x40000000))
    write("live", "unaligned", live_seed(options=1))
    write("live", "device-info-fails", live_seed(info_status=HOST_ERROR))
    write("live", "length-fails", live_seed(items=live_items(ESTIMATES, length_status=NOT_AVAILABLE)))
    write("live", "list-fails", live_seed(items=live_items(ESTIMATES, list_status=HOST_ERROR)))
    write("live", "third-estimate-fails",
          live_seed(items=live_items(ESTIMATES, estimate_statuses=[OK, OK, NOT_AVAILABLE])))
    write("live", "empty-list", live_seed(items=live_items([], length=8)))
    write("live", "short-list", live_seed(items=live_items([], length=4)))
    write("live", "astra-thumbnail",
          live_seed(info=device_info(0x7033304A, "Astra-9X", [("Large:1", 2464, 1648)], (0, 159, 7, 112),
                                     {1: PRESENT, 33: PRESENT | B30 | B28}, 44)))
    write("live", "five-sizes",
          live_seed(info=device_info(1, "Many", [("A:1", 1, 1), ("B:1", 2, 2), ("C:1", 3, 3), ("D:1", 4, 4),
                                                 ("E:1", 5, 5)], (10, 170, 20, 140), {}, 44)))
    for fail_at in (1, 2, 3, 5, 8, 12):
        write("live", f"fault-{fail_at:02d}", live_seed(fail_at=fail_at))
    write("live", "fault-catalogue", u32(7) + u8(0) + u8(2) + descriptor("Fennic K1") + live_seed()[6 + 69:])


def main():
    library = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                           ROOT.parent.parent / "build" / "native-release" / "libcamdb.so")
    if not library.exists():
        sys.exit(f"{library}: no such library; build it first (make native-release)")
    lib = load_library(library)
    cases = property_cases(lib)
    if ROOT.exists():
        shutil.rmtree(ROOT)
    props_seeds(cases)
    names_seeds()
    live_seeds()
    decoder_seeds(lib, cases)


if __name__ == "__main__":
    main()
