"""Records: released exactly once however they end, and misuse refused by an
exception that names what was wrong."""

from __future__ import annotations

import ctypes
import gc
import json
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
    (lambda: camdb.device_prop_desc(123, 0xD00A), TypeError, "model must be str, bytes or a camdb.Model, not int"),
    (lambda: camdb.device_prop_desc([MODEL], 0xD00A), TypeError, "model must be str, bytes or a camdb.Model"),
    (lambda: camdb.record("0x"), ValueError, "malformed number '0x'"),
    (lambda: camdb.record("0x100000000"), ValueError, "model ID out of range"),
    (lambda: camdb.device_prop_desc(MODEL, "0xD00A"), TypeError, "property code must be an int"),
    (lambda: camdb.device_prop_desc(MODEL, 0xD00A, 4.0), TypeError, "mode must be an int"),
    (lambda: camdb.device_prop_desc(MODEL, 0xD00A, True), TypeError, "mode must be an int"),
    (lambda: camdb.device_prop_desc(MODEL, 0xD00A, 1 << 31), ValueError, "mode"),
    (lambda: camdb.library().device_prop_desc(MODEL, 1 << 32), ValueError, "property code"),
    (lambda: camdb.find(3.5), TypeError, "not float"),
    (lambda: camdb.find("0x"), ValueError, "malformed number '0x'"),
    (lambda: camdb.find("0x7033304G"), ValueError, "malformed number"),
    (lambda: camdb.find("0x1_0"), ValueError, "malformed number"),
    (lambda: camdb.find("0x100000000"), ValueError, "model ID out of range '0x100000000' \\(a model ID has 32 bits\\)"),
    (lambda: camdb.device_prop_value(MODEL, 0xD049, 0x1234), ValueError, "unsupported data type 0x1234"),
    (lambda: camdb.device_prop_value(MODEL, 0xD049, "UINT32"), ValueError, "unsupported data type 'UINT32'"),
])
def test_misuse_is_refused_clearly(call, error, text):
    with pytest.raises(error, match=text):
        call()


def test_a_wrong_type_is_refused_after_a_right_one_too():
    # An argument that merely equals one that was answered (4.0 == 4) is not taken for it.
    camdb.device_prop_desc("Fennic K6", 0xD00A, 4)
    camdb.library().device_prop_value(MODEL, 0xD049)
    with pytest.raises(TypeError):
        camdb.device_prop_desc("Fennic K6", 0xD00A, 4.0)
    with pytest.raises(TypeError):
        camdb.library().device_prop_value(MODEL, float(0xD049))
    camdb.device_prop_value(MODEL, 0xD049)
    with pytest.raises(TypeError):
        camdb.device_prop_value(MODEL, float(0xD049))


@pytest.mark.parametrize("call, text, function, arguments", [
    (lambda: camdb.record("No Such Cam"), "looking up the model name 'No Such Cam': not available (96)",
     "RKCamDataResetByModelName", ("No Such Cam",)),
    (lambda: camdb.record(b"Fenic K1"),
     "looking up the model name 'Fenic K1': not available (96); did you mean \"Fennic K1\"?",
     "RKCamDataResetByModelName", (b"Fenic K1",)),
    (lambda: camdb.record(0x12345678), "looking up the model ID 0x12345678: not available (96)",
     "RKCamDataResetByID", (0x12345678,)),
    (lambda: camdb.find("0x12345678"), "looking up the model ID 0x12345678: not available (96)",
     "RKCamDataResetByID", (0x12345678,)),
    (lambda: camdb.device_prop_desc(MODEL, 0xD00B), "describing property 0xD00B of 'Fennic K1': not available (96); "
     "did you mean 0xD00A, 0xD00C or 0xD00D?", "CDGetDevicePropDesc", (MODEL, 0xD00B, None)),
    (lambda: camdb.device_prop_desc("Fennic K6", 0xD040, 0),
     "describing property 0xD040 of 'Fennic K6' in mode 0: not available (96); it answers with mode 1, 4",
     "CDGetDevicePropDesc", ("Fennic K6", 0xD040, 0)),
    (lambda: camdb.device_prop_desc("Fennic K6", 0xD01E),  # a property the model has in no mode
     "describing property 0xD01E of 'Fennic K6': not available (96)",
     "CDGetDevicePropDesc", ("Fennic K6", 0xD01E, None)),
    (lambda: camdb.device_prop_value(MODEL, 0xD00A),
     "reading the value of property 0xD00A of 'Fennic K1': not available (96); the registry lists it as "
     "description only (camdb.device_prop_desc describes it)",
     "CDGetDevicePropValue", (MODEL, 0xD00A)),
    (lambda: camdb.device_prop_value("Fennic K6", 0xD01E),  # a description-only code the model lacks
     "reading the value of property 0xD01E of 'Fennic K6': not available (96); the registry lists it as "
     "description only (camdb.device_prop_desc describes it)",
     "CDGetDevicePropValue", ("Fennic K6", 0xD01E)),
    (lambda: camdb.record("0x12345678"), "looking up the model ID 0x12345678: not available (96)",
     "RKCamDataResetByID", (0x12345678,)),
    (lambda: camdb.device_prop_desc(camdb.find("Fennic K6"), 0xD040),
     "describing property 0xD040 of 'Fennic K6': not available (96); it answers with mode 1, 4",
     "CDGetDevicePropDesc", (camdb.find("Fennic K6"), 0xD040, None)),
    (lambda: camdb.record(MODEL).raw_item(20), "reading item 20 of the record (model name 'Fennic K1'): "
     "not available (96)", "RKGetCamData", ("model name 'Fennic K1'", 20)),
])
def test_refusals_say_in_words_what_was_asked(call, text, function, arguments):
    with pytest.raises(camdb.NotAvailable) as refused:
        call()
    assert str(refused.value) == text
    assert refused.value.status == camdb.STATUS_NOT_AVAILABLE and isinstance(refused.value, camdb.Error)
    assert (refused.value.call, refused.value.arguments) == (function, arguments)


@pytest.mark.parametrize("call, suggestions", [
    (lambda: camdb.device_prop_desc("Fennic K6", 0xD0AA), ("0xD00A",)),  # a code the registry does not list
    (lambda: camdb.device_prop_value("Fennic K6", 0xD00B), ("0xD00A", "0xD00C", "0xD00D")),
    (lambda: camdb.device_prop_desc("Fenic K6", 0xD00A, 4), ("Fennic K6",)),  # a name no property answers
    (lambda: camdb.device_prop_value(b"K6", 0xD049), ("Fennic K6",)),
    (lambda: camdb.device_prop_desc("Fennic K6", 0xD040, 0), ()),  # a mode the code refuses: no names, the modes
    (lambda: camdb.device_prop_value("Fennic K6", 0xD00A), ()),  # a code with no value: no names, the registry's word
])
def test_property_refusals_carry_the_inspectors_suggestions(call, suggestions):
    with pytest.raises(camdb.NotAvailable) as refused:
        call()
    assert refused.value.suggestions == suggestions
    shown = [s if s.startswith("0x") else f'"{s}"' for s in suggestions]
    hint = "" if not shown else "; did you mean " + (shown[0] if len(shown) == 1 else
                                                     ", ".join(shown[:-1]) + " or " + shown[-1]) + "?"
    assert f": not available (96){hint}" in str(refused.value)


# The modes a refused description answers in, as the inspector lists them; none
# when the mode is not what refused it.
@pytest.mark.parametrize("model, code, mode, modes", [
    ("Fennic K6", 0xD040, None, (1, 4)),
    ("Fennic K6", 0xD040, 0x7FFF, (1, 4)),
    ("Fennic K6", 0xD01E, None, ()),  # the model has it in no mode
    ("Fenic K6", 0xD040, None, ()),  # no such model: its names are offered instead
    ("Fennic K6", 0xD0AA, 1, ()),  # no such code: the codes are offered instead
])
def test_a_refused_description_names_the_modes_it_answers_in(model, code, mode, modes):
    with pytest.raises(camdb.NotAvailable) as refused:
        camdb.device_prop_desc(model, code, mode)
    assert refused.value.modes == modes
    assert ("; it answers with mode 1, 4" in str(refused.value)) == bool(modes)
    for answering in modes:
        assert camdb.device_prop_desc(model, code, answering).code == code


def test_every_call_that_takes_a_model_takes_a_model():
    k6 = camdb.find("Fennic K6")
    assert camdb.device_prop_desc(k6, 0xD00A, 4) == camdb.device_prop_desc("Fennic K6", 0xD00A, 4)
    assert camdb.device_prop_value(k6, 0xD049) == camdb.device_prop_value("Fennic K6", 0xD049)
    assert camdb.library().device_prop_desc(k6, 0xD00A) == camdb.library().device_prop_desc("Fennic K6", 0xD00A)
    assert camdb.library().device_prop_value(k6, 0xD032) == camdb.library().device_prop_value("Fennic K6", 0xD032)
    with camdb.record(k6) as record:
        assert record.model_id == k6.id
    assert camdb.find(k6) == k6
    # A model stands for its name, item 2, whole when it joins several, as Model.describe asks.
    w8 = camdb.find("RK W8")
    code = w8.properties()[0].code
    assert camdb.device_prop_desc(w8, code) == w8.describe(code) == camdb.device_prop_desc(w8.name, code)


# Text that find takes as a model ID, record takes as one too.
@pytest.mark.parametrize("text", ["0x7033304B", "0X7033304b", str(0x7033304B)])
def test_record_takes_a_model_id_in_text_as_find_does(text):
    with camdb.record(text) as record:
        assert (record.model_id, record.model_name) == (camdb.find(text).id, "Fennic K6")


def test_model_ids_show_as_hex_and_are_ints():
    ids = camdb.model_ids()
    assert repr(ids[:2]) == "[0x70333031, 0x70333033]" and str(ids[0]) == "0x70333031" and f"{ids[0]}" == "0x70333031"
    assert ids[0] == 0x70333031 and f"{ids[0]:d}" == str(0x70333031) and hex(ids[0]) == "0x70333031"
    assert json.dumps(ids[:1]) == f"[{0x70333031}]"
    with camdb.record(MODEL) as record:
        assert repr(record.model_id) == "0x70333031"
    assert repr(camdb.find(MODEL).id) == "0x70333031"


def test_a_mode_the_fill_refuses_is_not_available_every_time():
    # 0xD040 answers the size query of mode 0 and refuses the fill.
    for _ in range(2):
        with pytest.raises(camdb.NotAvailable):
            camdb.library().device_prop_desc("Fennic K6", 0xD040, 0)


def test_the_bare_calls_take_the_code_by_its_low_16_bits():
    assert camdb.library().device_prop_desc(MODEL, 0x10001) == camdb.library().device_prop_desc(MODEL, 0x0001)
    assert camdb.library().device_prop_value(MODEL, 0x10001) == camdb.library().device_prop_value(MODEL, 0x0001)


# The decoded calls take a code as the inspector does: 0 to 0xFFFF, in its words beyond.
@pytest.mark.parametrize("code, error, words", [
    (0x10000, ValueError, r"^the property code 0x10000 is out of range \(0 to 0xFFFF\)$"),
    (0x10001, ValueError, r"^the property code 0x10001 is out of range \(0 to 0xFFFF\)$"),
    (0xFFFF_FFFF, ValueError, r"^the property code 0xFFFFFFFF is out of range \(0 to 0xFFFF\)$"),
    (-1, ValueError, r"^the property code -1 is out of range \(0 to 0xFFFF\)$"),
    (True, TypeError, r"^the property code must be an int, not bool$"),
    ("0xD00A", TypeError, r"^the property code must be an int, not str$"),
], ids=repr)
def test_the_decoded_calls_refuse_a_code_beyond_16_bits(code, error, words):
    for call in (camdb.device_prop_desc, camdb.device_prop_value, camdb.find(MODEL).describe,
                 camdb.find(MODEL).value):
        with pytest.raises(error, match=words):
            call(MODEL, code) if call in (camdb.device_prop_desc, camdb.device_prop_value) else call(code)


@pytest.mark.parametrize("code", [0xD032, 0x8000_D032, 0xFFFF_D032, 0xFFFF_FFFF], ids=hex)
def test_codes_over_the_whole_32_bits_are_answered_as_the_bare_call_answers_them(code):
    # The library takes the low 16 bits; the package's bare call passes all 32 as they are.
    bare = ctypes.CDLL(camdb.library().path).CDGetDevicePropDesc
    size = ctypes.c_uint32()
    status = bare(MODEL.encode(), ctypes.c_uint32(code), ctypes.byref(size), None, None)
    if status:
        with pytest.raises(camdb.StatusError) as refused:
            camdb.library().device_prop_desc(MODEL, code)
        assert refused.value.status == status
        return
    buffer = ctypes.create_string_buffer(size.value)
    assert bare(MODEL.encode(), ctypes.c_uint32(code), ctypes.byref(size), buffer, None) == 0
    assert camdb.library().device_prop_desc(MODEL, code) == buffer.raw
    if code <= 0xFFFF:
        assert camdb.device_prop_desc(MODEL, code) == camdb.decode_prop_desc(buffer.raw, code)


def test_names_as_bytes_are_taken_as_they_are():
    with camdb.record(MODEL.encode()) as record:
        assert record.model_name == MODEL
    assert camdb.device_prop_desc(b"Fennic K6", 0xD00A, 4) == camdb.device_prop_desc("Fennic K6", 0xD00A, 4)


def read_description(raw):
    return camdb.decode_prop_desc(raw, 0xD00A)


def read_value(raw):
    return camdb.decode_prop_value(raw, camdb.DataType.STR)


# A call, its arguments, the library function it fills through, the reading of a
# byte string, and the other bytes the library is made to write: another
# reading, or a refusal.
@pytest.mark.parametrize("call, key, function, read, changed", [
    (camdb.device_prop_desc, ("Fennic K6", 0xD00A, 4), "get_device_prop_desc", read_description,
     lambda raw: raw[:-1] + b"\x07"),  # another last enumeration value
    (camdb.device_prop_desc, ("Fennic K6", 0xD00A, 4), "get_device_prop_desc", read_description,
     lambda raw: raw[:5] + b"\x04" + raw[6:]),  # another default
    (camdb.device_prop_desc, ("Fennic K6", 0xD00A, 4), "get_device_prop_desc", read_description,
     lambda raw: raw[:4] + b"\x02" + raw[5:]),  # a get/set byte the decoder refuses
    (camdb.device_prop_value, ("Fennic K1", 0xD032), "get_device_prop_value", read_value,
     lambda raw: raw.replace(b"K1", b"K2")),  # another name
    (camdb.device_prop_value, ("Fennic K1", 0xD032), "get_device_prop_value", read_value,
     lambda raw: b"\x04" + raw[1:]),  # a count the name does not have
], ids=["enumeration", "default", "refused description", "value", "refused value"])
def test_every_decoded_call_reads_the_bytes_written_that_time(call, key, function, read, changed, monkeypatch):
    # Each call asks the library and reads what it wrote: when that differs, so does the reading.
    expected = call(*key)
    other = changed(expected.raw)
    assert len(other) == len(expected.raw) and other != expected.raw
    library = camdb.library()
    real = getattr(library, function)
    fills = []

    def writes_other_bytes(name, code, size, buffer, mode):
        status = real(name, code, size, buffer, mode)
        if buffer is not None and not status:
            ctypes.memmove(buffer, other, len(other))
            fills.append(status)
        return status

    monkeypatch.setattr(library, function, writes_other_bytes)
    for _ in range(2):
        try:
            reading = read(other)
        except camdb.BadAnswer as refusal:
            with pytest.raises(camdb.BadAnswer, match=re.escape(refusal.detail)) as refused:
                call(*key)
            assert refused.value.raw == other and refused.value.offset == refusal.offset
            asked = "describing property 0xD00A of 'Fennic K6' in mode 4" if call is camdb.device_prop_desc \
                else "reading the value of property 0xD032 of 'Fennic K1'"
            assert str(refused.value) == f"{asked}: {refusal.detail}"
        else:
            got = call(*key)
            assert got != expected and got.raw == other
            assert (got if call is camdb.device_prop_desc else got.value) == reading
    assert fills == [0, 0]
    monkeypatch.undo()
    assert call(*key) == expected


def test_a_value_read_as_another_data_type_is_read_so():
    key = ("Fennic K6", 0x5A02)
    for _ in range(3):
        default = camdb.device_prop_value(*key)
    assert default.data_type == camdb.DataType.UINT32
    with pytest.raises(camdb.BadAnswer, match="2 bytes after the UINT16 value"):
        camdb.device_prop_value(*key, camdb.DataType.UINT16)
    assert camdb.device_prop_value(*key) == default


def test_threads_calling_at_once_each_get_their_answer():
    # Calls of other keys in other threads in between must not show through;
    # among them answers of one size: the names of two models.
    calls = [(camdb.device_prop_desc, ("Fennic K1", 0xD032)), (camdb.device_prop_desc, ("Fennic X3", 0xD032)),
             (camdb.device_prop_value, ("Fennic K1", 0xD032)), (camdb.device_prop_value, ("Fennic X3", 0xD032)),
             (camdb.device_prop_desc, ("Fennic K6", 0xD00A, 4)),
             (camdb.library().device_prop_desc, ("Fennic K6", 0x5A02)),
             (camdb.library().device_prop_desc, ("Fennic K1 Plus", 0xD032))]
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


@pytest.mark.parametrize("old, new, arguments", [
    ("device_prop_desc_raw", lambda: camdb.device_prop_desc("Fennic K6", 0xD00A, 4).raw, ("Fennic K6", 0xD00A, 4)),
    ("device_prop_value_raw", lambda: camdb.device_prop_value(MODEL, 0xD032).raw, (MODEL, 0xD032)),
])
def test_the_first_editions_raw_calls_still_answer_and_warn(old, new, arguments):
    with pytest.warns(DeprecationWarning, match=f"camdb.{old} is deprecated: use camdb.{old[:-4]}\\(...\\).raw"):
        assert getattr(camdb, old)(*arguments) == new()
    assert old not in camdb.__all__ and old not in dir(camdb)


# An item the library writes with another size than its layout's, and what the
# package then says: the item asked for, the record, what was wrong.
@pytest.mark.parametrize("item, written, read, words", [
    (1, b"\x01\x02\x03", lambda r: r.model_id, "3 bytes instead of 4"),
    (2, b"Fennic\0K1\0", lambda r: r.model_name, "not one zero-terminated text"),
    (8, bytes(73), lambda r: r.image_sizes, "73 bytes is no whole number of 72-byte slots"),
    (8, b"x" * 64 + bytes(8), lambda r: r.image_sizes, "a label without its terminating zero"),
    (19, bytes(8), lambda r: r.size_estimates, "8 bytes is no whole number of 7-byte entries"),
], ids=["u32", "text", "slots", "label", "entries"])
def test_an_item_of_the_wrong_layout_is_refused_in_words(item, written, read, words, monkeypatch):
    with camdb.record(MODEL) as record:
        real = record.library.get_cam_data

        def writes(handle, number, size, buffer):
            if number != item:
                return real(handle, number, size, buffer)
            size._obj.value = len(written)
            if buffer is not None:
                ctypes.memmove(buffer, written, len(written))
            return 0

        monkeypatch.setattr(record.library, "get_cam_data", writes)
        with pytest.raises(camdb.BadAnswer) as refused:
            read(record)
    assert str(refused.value) == f"reading item {item} of the record (model name '{MODEL}'): {words}"
    assert (refused.value.call, refused.value.arguments) == ("RKGetCamData", (f"model name '{MODEL}'", item))
