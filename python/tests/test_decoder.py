"""The decoder on bytes the library never writes: each refusal at the offset, and
with the words, that camdb/prop_desc.hpp gives."""

from __future__ import annotations

import ctypes
import struct

import pytest

import camdb

# 0xD00A, UINT8, get/set, default 0xFF, current 0, enumeration of 0, 2, 6.
ENUM8 = bytes.fromhex("0AD0020001FF0002030000" "0206")


def counted(text: bytes, count=None, tail=b"") -> bytes:
    chars = (text + b"\0" + tail).ljust(260, b"\0")
    return bytes([len(text) + 1 if count is None else count]) + chars


def dataset(data_type: int, *values: bytes, form: bytes = b"\0", code: int = 0xD032, access: int = 0) -> bytes:
    return struct.pack("<HHB", code, data_type, access) + b"".join(values) + form


STR_NAME = counted(b"Fennic K1")


@pytest.mark.parametrize("raw, offset, words", [
    (b"", 0, "truncated dataset: the dataset head at offset 0"),
    (ENUM8[:4], 0, "truncated dataset: the dataset head at offset 0"),
    (ENUM8[:2] + b"\x03\x00" + ENUM8[4:], 2, "unsupported data type 0x0003 at offset 2"),
    (ENUM8[:4] + b"\x02" + ENUM8[5:], 4, "get/set byte 0x02 at offset 4"),
    (ENUM8[:5], 5, "truncated dataset: FactoryDefaultValue at offset 5"),
    (ENUM8[:6], 6, "truncated dataset: CurrentValue at offset 6"),
    (ENUM8[:7], 7, "truncated dataset: FormFlag at offset 7"),
    (ENUM8[:7] + b"\x01" + ENUM8[8:], 7, "unsupported form flag 0x01 at offset 7"),
    (ENUM8[:9], 8, "truncated dataset: NumberOfValues at offset 8"),
    (ENUM8[:8] + b"\x04\x00" + ENUM8[10:], 13, "truncated dataset: enumeration value 4 of 4 at offset 13"),
    (ENUM8 + b"\0\x07", 14, "byte 14 after the dataset is not zero"),
    (dataset(0x0004, b"\xff\xff", b"\0\0", form=b"\x02\x02\x00\x01\x00\x02"), 14,
     "enumeration value 2 of 2 at offset 14"),
    (dataset(0x4006, struct.pack("<I", 5), b"\0" * 8), 5,
     "FactoryDefaultValue at offset 5 counts 5 elements, 9 bytes remain"),
    (dataset(0xFFFF, STR_NAME[:200]), 5, "truncated dataset: FactoryDefaultValue at offset 5"),
    (dataset(0xFFFF, counted(b"", count=0)), 5, "has the count 0"),
    (dataset(0xFFFF, counted(b"Fennic K1", count=4)), 5, "counts 4 but holds 9 characters and a zero"),
    (dataset(0xFFFF, counted(b"Fennic K1", tail=b"x")), 5, "FactoryDefaultValue at offset 5 has bytes after its name"),
    (dataset(0xFFFF, STR_NAME, counted(b"K", count=9)), 266, "CurrentValue at offset 266 counts 9 but holds 1"),
    (dataset(0xFFFF, b"\x7f" * 261, STR_NAME), 5, "counts 127 but holds 260 characters"),
], ids=lambda v: v if isinstance(v, str) else None)
def test_refusals(raw, offset, words):
    with pytest.raises(camdb.BadAnswer) as refused:
        camdb.decode_prop_desc(raw)
    assert refused.value.offset == offset
    assert words in str(refused.value)


@pytest.mark.parametrize("raw, code, words", [
    (ENUM8, 0xD00C, "the dataset describes 0xD00A, not 0xD00C (at offset 0)"),
    (bytes(13), 0xD00A, "the library reported 13 bytes for 0xD00A but wrote none of them (at offset 0)"),
])
def test_refusals_about_the_code_asked(raw, code, words):
    with pytest.raises(camdb.BadAnswer) as refused:
        camdb.decode_prop_desc(raw, code)
    assert (refused.value.offset, str(refused.value)) == (0, words)


@pytest.mark.parametrize("raw, expected", [
    (ENUM8, (0xD00A, camdb.DataType.UINT8, True, 0xFF, 0, camdb.Form.ENUMERATION, (0, 2, 6), 13, 0)),
    (ENUM8 + bytes(3), (0xD00A, camdb.DataType.UINT8, True, 0xFF, 0, camdb.Form.ENUMERATION, (0, 2, 6), 13, 3)),
    (dataset(0x0006, struct.pack("<II", 7, 9), code=0x5A02), (0x5A02, camdb.DataType.UINT32, False, 7, 9,
                                                            camdb.Form.NONE, (), 14, 0)),
    (dataset(0x4006, struct.pack("<II", 1, 5), struct.pack("<I", 0), form=b"\x02\x01\x00" + struct.pack("<II", 1, 3),
             code=0xD02C),
     (0xD02C, camdb.DataType.AUINT32, False, (5,), (), camdb.Form.ENUMERATION, ((3,),), 28, 0)),
    (dataset(0xFFFF, STR_NAME, counted(b"")), (0xD032, camdb.DataType.STR, False, "Fennic K1", "",
                                               camdb.Form.NONE, (), 528, 0)),
], ids=["enumeration", "trailing zeros", "UINT32", "AUINT32", "STR"])
def test_readings(raw, expected):
    assert tuple(camdb.decode_prop_desc(raw))[:-1] == expected
    assert camdb.decode_prop_desc(bytearray(raw)).raw == raw
    assert camdb.decode_prop_desc(memoryview(raw)).raw == raw


@pytest.mark.parametrize("raw, data_type, expected", [
    (b"\x07", camdb.DataType.UINT8, 7),
    (struct.pack("<I", 0x70333031), camdb.DataType.UINT32, 0x70333031),
    (struct.pack("<III", 2, 4, 5), camdb.DataType.AUINT32, (4, 5)),
    (STR_NAME, camdb.DataType.STR, "Fennic K1"),
])
def test_values(raw, data_type, expected):
    assert camdb.decode_prop_value(raw, data_type) == expected


@pytest.mark.parametrize("raw, data_type, error, words", [
    (b"\x07\x00", camdb.DataType.UINT8, camdb.BadAnswer,
     "inconsistent value: 1 bytes after the UINT8 value at offset 1"),
    (b"\x07", camdb.DataType.UINT16, camdb.BadAnswer, "truncated dataset: the value at offset 0"),
    (b"\x07", 0x0003, ValueError, "unsupported data type 0x0003"),
])
def test_value_refusals(raw, data_type, error, words):
    with pytest.raises(error, match=words):
        camdb.decode_prop_value(raw, data_type)


# ---- the decoded call reads what the library wrote, with the code as asked

def reading(decode, raw, code):
    """What a decoder makes of bytes: the fields and their types, or the refusal."""
    try:
        described = decode(raw, code)
    except camdb.BadAnswer as e:
        return "refused", e.detail, e.offset, e.raw
    return "read", tuple(described), tuple(type(field) for field in described)


def near(raw: bytes):
    """The answer and bytes near it: a byte changed where the answer changes (the
    head, a count, where a name or a list ends, the last bytes), the answer cut
    short, and followed by zeros or by other bytes."""
    edges = {i for i in range(1, len(raw)) if raw[i] != raw[i - 1]}
    positions = set(range(min(len(raw), 16))) | {len(raw) - 2, len(raw) - 1}
    positions |= {p for i in edges for p in (i - 1, i, i + 1)}
    yield raw
    for at in sorted(p for p in positions if 0 <= p < len(raw)):
        for value in {0x00, 0x01, 0x02, 0xFF, raw[at] ^ 0x80} - {raw[at]}:
            yield raw[:at] + bytes((value,)) + raw[at + 1:]
    for size in (1, 3, 4, 5, 8, 9, 10, 13, 14, len(raw) // 2, len(raw) - 1):
        yield raw[:size]
    for tail in (b"\0", bytes(7), b"\x01", b"\0\x05"):
        yield raw + tail


@pytest.fixture(scope="module")
def answers(dump):
    """Every distinct DevicePropDesc answer of the library, with its code."""
    found = {a.raw: code for (_, code, _), a in dump.descriptions.items() if a.raw}
    assert {raw[2:4] for raw in found} >= {b"\x02\x00", b"\x04\x00", b"\x06\x00", b"\x06\x40", b"\xff\xff"}
    return sorted(found.items())


def test_the_decoded_call_reads_and_refuses_as_the_decoder(answers, monkeypatch):
    # The library is made to write each answer and the bytes near it; the call
    # reads them as decode_prop_desc does with the code as asked (a PropertyCode,
    # an int), refusals included; the decoder reads a code with high bits set by
    # its low 16.
    library = camdb.library()
    written = []

    def writes(name, code, size, buffer, mode):
        size._obj.value = len(written[0])
        if buffer is not None:
            ctypes.memmove(buffer, written[0], len(written[0]))
        return 0

    monkeypatch.setattr(library, "get_device_prop_desc", writes)
    checked = 0
    for answer, code in answers:
        for asked in {code, camdb.PropertyCode(code)}:
            for raw in near(answer):
                if raw:
                    written[:] = [raw]
                    call = reading(lambda _, c: camdb.device_prop_desc("Fennic K1", c), raw, asked)
                    assert call == reading(camdb.decode_prop_desc, raw, asked), (raw.hex(), asked)
                    assert call == reading(camdb.decode_prop_desc, raw, asked | 0x8000_0000), (raw.hex(), asked)
                    checked += 1
    assert checked > 10000


def test_bytes_near_every_answer_are_read_whole_or_refused_where_they_fail(answers):
    # The decoder's only failure is BadAnswer (no IndexError or struct.error gets
    # out), a refusal's offset lies within the bytes, and a reading accounts for
    # every byte: the dataset, then the zeros after it.
    read = refused = 0
    for answer, code in answers:
        for raw in near(answer):
            for asked in (None, code, code ^ 1):
                try:
                    d = camdb.decode_prop_desc(raw, asked)
                except camdb.BadAnswer as e:
                    assert e.offset is not None and 0 <= e.offset <= len(raw) and e.raw == raw, (raw.hex(), e)
                    refused += 1
                else:
                    assert d.dataset_bytes + d.trailing_zeros == len(raw) and d.raw == raw, raw.hex()
                    assert raw[d.dataset_bytes:] == bytes(d.trailing_zeros) and d.code & 0xFFFF == raw[0] | raw[1] << 8
                    read += 1
    assert read and refused
