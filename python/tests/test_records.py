"""Records: released exactly once however they end, and misuse refused by an
exception that names what was wrong."""

from __future__ import annotations

import ctypes
import doctest
import gc
import re
import sys
import threading

import pytest

import camdb

MODEL = "Fennic K1"


def test_leaving_the_with_block_releases_once(releases):
    with camdb.record(MODEL) as record:
        assert not record.released
    assert record.released and len(releases) == 1
    record.release()
    record.__exit__(None, None, None)
    assert len(releases) == 1
    assert "released" in repr(record)


def test_garbage_collection_releases(releases):
    camdb.record(MODEL)  # dropped at once
    assert len(releases) == 1
    record = camdb.record(0x70333031)
    del record
    gc.collect()
    assert len(releases) == 2


def test_an_explicit_release_before_collection_is_the_only_one(releases):
    record = camdb.record(MODEL)
    record.release()
    del record
    gc.collect()
    assert len(releases) == 1


@pytest.mark.parametrize("read", [
    lambda r: r.model_id, lambda r: r.image_sizes, lambda r: r.raw_item(1), lambda r: r.__enter__(),
], ids=["model_id", "image_sizes", "raw_item", "with"])
def test_a_released_record_refuses_every_read(read):
    record = camdb.record(MODEL)
    record.release()
    with pytest.raises(ValueError, match=f"record \\(model name '{MODEL}'\\) is released"):
        read(record)


@pytest.mark.parametrize("item", [0, 20, 0xFFFFFFFF])
def test_items_out_of_range_are_not_available(item):
    with camdb.record(MODEL) as record, pytest.raises(camdb.NotAvailable, match=f"RKGetCamData.*{item:X}|{item}"):
        record.raw_item(item)


@pytest.mark.parametrize("call, error, text", [
    (lambda: camdb.record(3.5), TypeError, "model ID \\(or name\\) must be an int, not float"),
    (lambda: camdb.record(True), TypeError, "not bool"),
    (lambda: camdb.record(None), TypeError, "not NoneType"),
    (lambda: camdb.record(-1), ValueError, "outside"),
    (lambda: camdb.record(1 << 32), ValueError, "outside"),
    (lambda: camdb.record("Fennic\0K1"), ValueError, "zero byte"),
    (lambda: camdb.record("Fennic K1\u20ac"), ValueError, "beyond 8 bits"),
    (lambda: camdb.record(MODEL).raw_item("1"), TypeError, "item number must be an int"),
    (lambda: camdb.device_prop_desc(123, 0xD00A), TypeError, "model must be str or bytes"),
    (lambda: camdb.device_prop_desc([MODEL], 0xD00A), TypeError, "model must be str or bytes"),
    (lambda: camdb.device_prop_desc(MODEL, "0xD00A"), TypeError, "property code must be an int"),
    (lambda: camdb.device_prop_desc(MODEL, 0xD00A, 4.0), TypeError, "mode must be an int"),
    (lambda: camdb.device_prop_desc(MODEL, 0xD00A, True), TypeError, "mode must be an int"),
    (lambda: camdb.device_prop_desc(MODEL, 0xD00A, 1 << 31), ValueError, "mode"),
    (lambda: camdb.device_prop_desc_raw(MODEL, 1 << 32), ValueError, "property code"),
    (lambda: camdb.device_prop_value(MODEL, 0xD049, 0x1234), ValueError, "unsupported data type 0x1234"),
    (lambda: camdb.device_prop_value(MODEL, 0xD049, "UINT32"), ValueError, "unsupported data type 'UINT32'"),
])
def test_misuse_is_refused_clearly(call, error, text):
    with pytest.raises(error, match=text):
        call()


def test_a_wrong_type_is_refused_after_a_right_one_too():
    # The calls remember the C arguments of answers they gave: an argument that
    # merely equals one of them (4.0 == 4) must not be taken for it.
    camdb.device_prop_desc("Fennic K6", 0xD00A, 4)
    camdb.device_prop_value_raw(MODEL, 0xD049)
    with pytest.raises(TypeError):
        camdb.device_prop_desc("Fennic K6", 0xD00A, 4.0)
    with pytest.raises(TypeError):
        camdb.device_prop_value_raw(MODEL, float(0xD049))
    camdb.device_prop_value(MODEL, 0xD049)  # a reading kept
    with pytest.raises(TypeError):
        camdb.device_prop_value(MODEL, float(0xD049))


@pytest.mark.parametrize("call, text", [
    (lambda: camdb.record("No Such Cam"), "RKCamDataResetByModelName('No Such Cam'): StatusNotAvailable (96)"),
    (lambda: camdb.record(0x12345678), "RKCamDataResetByID(0x12345678): StatusNotAvailable (96)"),
    (lambda: camdb.device_prop_desc(MODEL, 0xD00B),
     "CDGetDevicePropDesc('Fennic K1', 0xD00B, None): StatusNotAvailable (96)"),
    (lambda: camdb.device_prop_value(MODEL, 0xD00A),
     "CDGetDevicePropValue('Fennic K1', 0xD00A): StatusNotAvailable (96)"),
])
def test_refusals_name_the_call_and_the_argument(call, text):
    with pytest.raises(camdb.NotAvailable) as refused:
        call()
    assert str(refused.value) == text
    assert refused.value.status == camdb.STATUS_NOT_AVAILABLE and isinstance(refused.value, camdb.Error)


def test_a_mode_the_fill_refuses_is_not_available_every_time():
    # 0xD040 answers the size query of mode 0 and refuses the fill.
    for _ in range(2):
        with pytest.raises(camdb.NotAvailable):
            camdb.device_prop_desc_raw("Fennic K6", 0xD040, 0)


def test_the_code_is_taken_by_its_low_16_bits():
    assert camdb.device_prop_desc_raw(MODEL, 0x10001) == camdb.device_prop_desc_raw(MODEL, 0x0001)
    assert camdb.device_prop_desc(MODEL, 0x10001).code is camdb.PropertyCode.CODE_0001


@pytest.mark.parametrize("code", [0xD032, 0x8000_D032, 0xFFFF_D032, 0xFFFF_FFFF], ids=hex)
def test_codes_over_the_whole_32_bits_are_answered_as_the_bare_call_answers_them(code):
    # The package hands the code to ctypes as a plain int, not as a c_uint32.
    bare = ctypes.CDLL(camdb.library().path).CDGetDevicePropDesc
    size = ctypes.c_uint32()
    status = bare(MODEL.encode(), ctypes.c_uint32(code), ctypes.byref(size), None, None)
    if status:
        for call in (camdb.device_prop_desc_raw, camdb.device_prop_desc):
            with pytest.raises(camdb.StatusError) as refused:
                call(MODEL, code)
            assert refused.value.status == status
        return
    buffer = ctypes.create_string_buffer(size.value)
    assert bare(MODEL.encode(), ctypes.c_uint32(code), ctypes.byref(size), buffer, None) == 0
    for _ in range(2):  # the first call and the prepared one
        assert camdb.device_prop_desc_raw(MODEL, code) == buffer.raw
        assert camdb.device_prop_desc(MODEL, code) == camdb.decode_prop_desc(buffer.raw, code)


def test_names_as_bytes_are_taken_as_they_are():
    with camdb.record(MODEL.encode()) as record:
        assert record.model_name == MODEL
    assert camdb.device_prop_desc_raw(b"Fennic K6", 0xD00A, 4) == camdb.device_prop_desc_raw("Fennic K6", 0xD00A, 4)


def read_description(raw):
    return camdb.decode_prop_desc(raw, 0xD00A)


def read_value(raw):
    return camdb.decode_prop_value(raw, camdb.DataType.STR)


# A call, its arguments, its prepared calls, the reading of a byte string, and the
# other bytes the library is made to write: another reading, or a refusal.
@pytest.mark.parametrize("call, key, prepared, read, changed", [
    (camdb.device_prop_desc, ("Fennic K6", 0xD00A, 4), "_desc_calls", read_description,
     lambda raw: raw[:-1] + b"\x07"),  # another last enumeration value
    (camdb.device_prop_desc, ("Fennic K6", 0xD00A, 4), "_desc_calls", read_description,
     lambda raw: raw[:5] + b"\x04" + raw[6:]),  # another default
    (camdb.device_prop_desc, ("Fennic K6", 0xD00A, 4), "_desc_calls", read_description,
     lambda raw: raw[:4] + b"\x02" + raw[5:]),  # a get/set byte the decoder refuses
    (camdb.device_prop_value, ("Fennic K1", 0xD032), "_value_calls", read_value,
     lambda raw: raw.replace(b"K1", b"K2")),  # another name
    (camdb.device_prop_value, ("Fennic K1", 0xD032), "_value_calls", read_value,
     lambda raw: b"\x04" + raw[1:]),  # a count the name does not have
], ids=["enumeration", "default", "refused description", "value", "refused value"])
def test_every_decoded_call_reads_the_bytes_written_that_time(call, key, prepared, read, changed):
    # A call keeps the reading of its last answer, but each call asks the library
    # and reads what it wrote: when that differs, so does the reading.
    call(*key)  # prepares the call
    expected = call(*key)
    assert call(*key) is expected  # the same bytes: the reading kept
    entry = getattr(camdb._props, prepared)[key]
    function, _, buffer, _ = entry
    other = changed(expected.raw)
    assert len(other) == len(expected.raw) and other != expected.raw
    fills = []

    def writes_other_bytes(*args):
        status = function(*args)
        buffer.raw = other
        fills.append(status)
        return status

    entry[0] = writes_other_bytes
    try:
        for _ in range(2):
            try:
                reading = read(other)
            except camdb.BadAnswer as refusal:
                with pytest.raises(camdb.BadAnswer, match=re.escape(str(refusal))):
                    call(*key)
            else:
                got = call(*key)
                assert got != expected and got.raw == other
                assert (got if call is camdb.device_prop_desc else got.value) == reading
    finally:
        entry[0] = function
    assert fills == [0, 0]
    assert call(*key) == expected


def test_a_value_read_as_another_data_type_is_read_so():
    key = ("Fennic K6", 0x5A02)
    for _ in range(3):
        default = camdb.device_prop_value(*key)
    assert default.data_type == camdb.DataType.UINT32
    with pytest.raises(camdb.BadAnswer, match="2 bytes after the UINT16 value"):
        camdb.device_prop_value(*key, camdb.DataType.UINT16)
    assert camdb.device_prop_value(*key) is default


def test_the_package_docstring_example_holds():
    assert doctest.testmod(camdb).failed == 0


def test_threads_calling_at_once_each_get_their_answer():
    # Every prepared call fills its own buffer while holding the GIL; calls of other
    # keys in other threads in between must not show through.
    # Among them answers of one size: the names of two models.
    calls = [(camdb.device_prop_desc, ("Fennic K1", 0xD032)), (camdb.device_prop_desc, ("Fennic X3", 0xD032)),
             (camdb.device_prop_value, ("Fennic K1", 0xD032)), (camdb.device_prop_value, ("Fennic X3", 0xD032)),
             (camdb.device_prop_desc, ("Fennic K6", 0xD00A, 4)), (camdb.device_prop_desc_raw, ("Fennic K6", 0x5A02)),
             (camdb.device_prop_desc_raw, ("Fennic K1 Plus", 0xD032))]
    expected = [call(*key) for call, key in calls]
    wrong = []

    def hammer(offset):
        for i in range(20000):
            call, key = calls[(i + offset) % len(calls)]
            got = call(*key)
            if got != expected[(i + offset) % len(calls)]:
                wrong.append((key, got))

    switch = sys.getswitchinterval()
    sys.setswitchinterval(1e-6)  # switch threads as often as the interpreter lets them
    try:
        threads = [threading.Thread(target=hammer, args=(n,)) for n in range(4)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    finally:
        sys.setswitchinterval(switch)
    assert wrong == []
