"""Cameras written in Python: the records the library builds from their answers,
their failures and exceptions, the object's layout and its lifetime."""

from __future__ import annotations

import ctypes
import gc
import struct
import sys
import weakref

import pytest

import camdb
from camdb import camera as cam
from rig import SAMPLE_ESTIMATES, SAMPLE_INFO, RigCamera

CONNECTION = 0x5EED


def live_rig(**script) -> RigCamera:
    script.setdefault("info", SAMPLE_INFO)
    script.setdefault("estimates", SAMPLE_ESTIMATES)
    return RigCamera(**script)


def test_a_live_record_reads_the_camera():
    rig = live_rig()
    with camdb.record_from_connection(rig, CONNECTION) as record:
        assert record.model_id == 0x7A5A0001
        assert record.model_name == "Rig Cam 1 L"
        assert record.image_size_count == 3
        assert record.image_sizes == [camdb.ImageSize("Large", 2048, 1536), camdb.ImageSize("Medium1", 1280, 960),
                                      camdb.ImageSize("Small", 640, 480)]
        assert record.thumbnail_area == camdb.ThumbnailArea(4, 150, 10, 100)
        assert (record.item10_mask, record.item6_flag, record.item5_flag, record.item17_flag) == (0x1F00, 1, 1, 1)
        assert rig.operations() == ["descriptor", "query 7", "query 9"]
        assert record.size_estimate_count == 3
        assert record.size_estimates == [camdb.SizeEstimate(q, f, s, n) for f, s, q, n in SAMPLE_ESTIMATES]
    # Item 18's fill asks for the length and the list; item 19's size query the
    # length, its fill the length, the list and one estimate per entry.
    assert rig.operations()[3:] == ["request 27", "request 28", "request 27", "request 27", "request 28"] + \
        ["request 29"] * 3
    assert {call[1] for call in rig.calls} == {CONNECTION}
    assert rig.reserved_calls == []


def test_the_estimates_are_asked_afresh():
    rig = live_rig(estimates=SAMPLE_ESTIMATES[:1])
    with camdb.record_from_connection(rig, CONNECTION) as record:
        assert record.size_estimate_count == 1
        rig.estimates = SAMPLE_ESTIMATES
        assert record.size_estimate_count == 3
        assert len(record.size_estimates) == 3


@pytest.mark.parametrize("version, count, block, asked", [
    (0, 44, 832, False),
    (0x05FF, 50, 832, False),
    (0x0600, 50, 856, True),
    (0x0600, 0, 656, True),
])
def test_the_device_information_block_follows_version_and_capability_count(version, count, block, asked):
    rig = live_rig(version=version, count=count)
    camdb.record_from_connection(rig, CONNECTION).release()
    assert ("capability_count" in rig.operations()) == asked
    assert rig.calls[-1] == ("query", CONNECTION, 9, block)


def test_a_camera_the_catalogue_knows_gets_the_catalogue_copy():
    rig = live_rig(name="Fennic K1")
    with camdb.record_from_connection(rig, CONNECTION) as live, camdb.record("Fennic K1") as copy:
        assert [live.raw_item(n) for n in range(1, 20)] == [copy.raw_item(n) for n in range(1, 20)]
    assert rig.operations() == ["descriptor"]


@pytest.mark.parametrize("failing, read", [
    ("descriptor", None),
    ("query 9", None),
    ("request 27", "size_estimate_count"),
    ("request 28", "size_estimate_count"),
    ("request 27", "size_estimates"),
    ("request 28", "size_estimates"),
    ("request 29", "size_estimates"),
])
def test_a_failing_status_passes_back(failing, read):
    rig = live_rig()
    rig.failures[failing] = 0x2019
    with pytest.raises(camdb.HostError) as failed:
        with camdb.record_from_connection(rig, CONNECTION) as record:
            getattr(record, read)
    assert failed.value.status == 0x2019
    assert failed.value.call == ("RKCamDataResetByConnection" if read is None else "RKGetCamData")


def test_the_statuses_the_library_ignores_make_a_record():
    rig = live_rig(version=0x0600)
    rig.failures.update({"query 7": 0x2019, "capability_count": 0x2019})
    with camdb.record_from_connection(rig, CONNECTION) as record:
        assert record.model_id == 0x7A5A0001


class Boom(Exception):
    pass


@pytest.mark.parametrize("failing, read", [
    ("descriptor", None),
    ("query 7", None),  # the library ignores this status; the record it made is released
    ("capability_count", None),
    ("query 9", None),
    ("request 27", "size_estimate_count"),
    ("request 28", "size_estimates"),
    ("request 29", "size_estimates"),
])
def test_an_exception_in_a_method_is_raised_again(failing, read, releases):
    rig = live_rig(version=0x0600)
    raised = Boom(failing)
    rig.failures[failing] = raised
    with pytest.raises(Boom) as caught:
        with camdb.record_from_connection(rig, CONNECTION) as record:
            getattr(record, read)
    assert caught.value is raised
    if sys.version_info >= (3, 11):
        assert "host status 0x2002" in " ".join(raised.__notes__)
    if read is None and failing in ("query 7", "capability_count"):
        assert len(releases) == 1  # made, then handed back before the exception went on


def test_a_record_stays_usable_after_a_method_raised():
    rig = live_rig()
    with camdb.record_from_connection(rig, CONNECTION) as record:
        rig.failures["request 29"] = KeyboardInterrupt()
        with pytest.raises(KeyboardInterrupt):
            record.size_estimates
        del rig.failures["request 29"]
        assert len(record.size_estimates) == 3


@pytest.mark.parametrize("answer, error, text", [
    (5, TypeError, "returned int"),
    (b"\0" * 69, ValueError, "answered 69 bytes; the library's block holds 68"),
], ids=["int", "too long"])
def test_a_wrong_answer_is_an_exception_of_the_caller(answer, error, text):
    class Wrong(RigCamera):
        def descriptor(self, connection):
            return answer

    with pytest.raises(error, match=text):
        camdb.record_from_connection(Wrong(), CONNECTION)


def test_methods_a_camera_leaves_alone_raise_not_implemented():
    with pytest.raises(NotImplementedError, match="Camera.descriptor"):
        camdb.record_from_connection(camdb.Camera(), CONNECTION)


@pytest.mark.parametrize("camera, connection, error", [
    (object(), 1, TypeError),
    ("Fennic K1", 1, TypeError),
    (RigCamera(), -1, ValueError),
    (RigCamera(), 1 << 32, ValueError),
    (RigCamera(), 1.0, TypeError),
])
def test_misuse_of_record_from_connection(camera, connection, error):
    with pytest.raises(error):
        camdb.record_from_connection(camera, connection)


def test_a_released_live_record_refuses_reads():
    record = camdb.record_from_connection(live_rig(), CONNECTION)
    record.release()
    with pytest.raises(ValueError, match="released"):
        record.size_estimates


def test_the_record_keeps_the_camera_and_its_object_alive():
    def make():
        rig = live_rig()
        return camdb.record_from_connection(rig, CONNECTION), weakref.ref(rig)

    record, rig = make()
    gc.collect()
    assert rig() is not None
    assert len(record.size_estimates) == 3
    record.release()
    del record
    gc.collect()
    assert rig() is None


# ---- the object the library is given


def slot(interface: cam.Interface, number: int, prototype):
    table = ctypes.c_void_p.from_address(interface.address).value
    return prototype(ctypes.c_void_p.from_address(table + number * ctypes.sizeof(ctypes.c_void_p)).value)


def test_the_reserved_slots_answer_96_and_note_the_call(caplog):
    rig = RigCamera()
    interface = cam.Interface(rig)
    reserved = [n for n in range(48) if n not in (0, 19, 23, 47)]
    assert len(reserved) == 44
    for n in reserved:
        assert slot(interface, n, ctypes.CFUNCTYPE(ctypes.c_int32, ctypes.c_void_p))(interface.address) == 96
    assert rig.reserved_calls == reserved
    assert "reserved slot 1 " in caplog.text
    assert rig.calls == []


def test_the_four_slots_call_the_camera_with_this_first():
    rig = live_rig(count=7)
    interface = cam.Interface(rig)
    block = ctypes.create_string_buffer(68)
    descriptor = slot(interface, 0, ctypes.CFUNCTYPE(ctypes.c_int32, ctypes.c_void_p, ctypes.c_uint32, ctypes.c_void_p))
    assert descriptor(interface.address, 3, block) == 0
    assert block.raw == cam.descriptor_block("Rig Cam 1")
    count = ctypes.c_uint32(44)
    capability = slot(interface, 47, ctypes.CFUNCTYPE(ctypes.c_int32, ctypes.c_void_p, ctypes.c_uint32,
                                                       ctypes.POINTER(ctypes.c_uint32)))
    assert capability(interface.address, 3, ctypes.byref(count)) == 0 and count.value == 7
    reply = ctypes.create_string_buffer(2)
    request = slot(interface, 23, ctypes.CFUNCTYPE(ctypes.c_int32, ctypes.c_void_p, ctypes.c_uint32, ctypes.c_uint32,
                                                    ctypes.c_uint32, ctypes.c_void_p, ctypes.c_uint32, ctypes.c_void_p))
    param = struct.pack("<I", 39)
    assert request(interface.address, 3, 27, 4, param, 2, reply) == 0
    assert struct.unpack("<H", reply.raw)[0] == 8 + 6 * len(SAMPLE_ESTIMATES)
    assert rig.calls == [("descriptor", 3), ("capability_count", 3), ("request", 3, 27, param, 2)]


# ---- the helpers for writing cameras


def test_the_methods_get_named_requests():
    rig = live_rig()
    with camdb.record_from_connection(rig, CONNECTION) as record:
        record.size_estimates
    asked = [call[2] for call in rig.calls if call[0] in ("query", "request")]
    assert {type(a) for a in asked} == {camdb.Query, camdb.Request}
    assert set(asked) == set(camdb.Query) | set(camdb.Request)
    assert [int(a) for a in camdb.Query] == [7, 9] and [int(a) for a in camdb.Request] == [27, 28, 29]


class Builders(camdb.Camera):
    """The rig's camera, its answers made by the package's builders."""

    def __init__(self, estimates):
        super().__init__()
        self.estimates = camdb.SizeEstimates(camdb.SizeEstimate(q, f, s, n) for f, s, q, n in estimates)

    def descriptor(self, connection):
        return camdb.descriptor_block("Rig Cam 1")

    def query(self, connection, request, size):
        if request == camdb.Query.VERSION:
            return camdb.version_answer(camdb.VERSION_WITH_CAPABILITY_COUNT)
        return SAMPLE_INFO.block(size)

    def capability_count(self, connection):
        return 44

    def request(self, connection, code, param, reply_size):
        return self.estimates.reply(code, param, reply_size)


def test_the_builders_answer_as_the_hand_written_rig():
    rig = live_rig(version=0x0600)
    with camdb.record_from_connection(rig, CONNECTION) as by_hand, \
            camdb.record_from_connection(Builders(SAMPLE_ESTIMATES), CONNECTION) as built:
        assert [built.raw_item(n) for n in range(1, 20)] == [by_hand.raw_item(n) for n in range(1, 20)]


@pytest.mark.parametrize("code, param, status", [
    (camdb.Request.ESTIMATE, bytes((9, 9, 9)), 0x201D),  # an estimate it has not
    (30, b"", 0x2005),  # a request it does not know
])
def test_size_estimates_refuse_what_they_cannot_answer(code, param, status):
    with pytest.raises(camdb.HostError) as refused:
        camdb.SizeEstimates([]).reply(code, param, 4)
    assert refused.value.status == status


@pytest.mark.parametrize("method, answer, words", [
    ("query", lambda request, size: b"\x00\x06\x00" if request == camdb.Query.VERSION else SAMPLE_INFO.block(size),
     "Wrong.query answered 3 bytes to Query.VERSION; that answer is 4 bytes (camdb.version_answer builds it)"),
    ("query", lambda request, size: b"\0" * (size + 1) if request == camdb.Query.DEVICE_INFO else None,
     "Wrong.query answered 833 bytes to Query.DEVICE_INFO; the library's block holds 832"),
    ("request", lambda code, size: b"\x0e" if code == camdb.Request.ESTIMATE_LIST_LENGTH else None,
     "Wrong.request answered 1 bytes to Request.ESTIMATE_LIST_LENGTH; that answer is 2 bytes "
     "(a u16; camdb.SizeEstimates.reply builds it)"),
    ("request", lambda code, size: b"\0" * 8 if code == camdb.Request.ESTIMATE else
     camdb.SizeEstimates([camdb.SizeEstimate(3, 1, 0, 5)]).reply(code, bytes(4), size),
     "Wrong.request answered 8 bytes to Request.ESTIMATE; that answer is 4 bytes "
     "(a u32; camdb.SizeEstimates.reply builds it)"),
], ids=["version", "device info", "list length", "estimate"])
def test_an_answer_of_the_wrong_size_says_what_was_expected(method, answer, words):
    class Wrong(RigCamera):
        def query(self, connection, request, size):
            return answer(request, size) if method == "query" else super().query(connection, request, size)

        def request(self, connection, code, param, reply_size):
            return answer(code, reply_size) if method == "request" else super().request(connection, code, param,
                                                                                        reply_size)

    camera = Wrong(info=SAMPLE_INFO, estimates=SAMPLE_ESTIMATES)
    with pytest.raises(ValueError) as refused:
        with camdb.record_from_connection(camera, CONNECTION) as record:
            record.size_estimates
    assert str(refused.value) == words


def test_version_answer():
    assert camdb.version_answer(0x0600) == b"\x00\x06\x00\x00"
    with pytest.raises(ValueError, match="version 65536 is outside 0..65535"):
        camdb.version_answer(0x10000)


def test_a_camera_status_says_what_was_asked():
    rig = live_rig()
    rig.failures["query 9"] = 0x2019
    with pytest.raises(camdb.HostError) as failed:
        camdb.record_from_connection(rig, CONNECTION)
    assert str(failed.value) == f"making a record from connection {CONNECTION} to {rig!r}: refused by the camera (8217)"
    assert failed.value.status == 0x2019 and failed.value.arguments == (rig, CONNECTION)


# An entry whose text has no colon names no size: the library skips it, and making
# one warns; the entry is written all the same, as a camera may send one.
@pytest.mark.parametrize("text, warns, sizes", [
    ("Large", True, []),
    ("Large:1", False, [camdb.ImageSize("Large", 10, 20)]),
    ("Large :x", False, [camdb.ImageSize("Large", 10, 20)]),
    ("CRW:x", False, []),  # the raw format: a colon, and still no size
    ("", True, []),
])
def test_an_image_format_without_a_colon_warns_and_gives_no_size(text, warns, sizes, recwarn):
    entry = camdb.ImageFormat(text, 10, 20)
    warned = [w for w in recwarn if issubclass(w.category, camdb.ImageFormatWarning)]
    if warns:
        assert [str(w.message) for w in warned] == [
            f"ImageFormat({text!r}, ...) gives no image size: the library takes the name of a size from before the "
            f"first colon of the text, as in '{text}:1'"]
        assert warned[0].filename == __file__  # the caller's line, not the package's
    else:
        assert warned == []
    assert (entry.text, entry.width, entry.height) == (text, 10, 20) and entry == (text, 10, 20)
    rig = live_rig(info=camdb.DeviceInfo(model_id=0x7A5A0002, model_name="Rig", formats=[entry]))
    with camdb.record_from_connection(rig, CONNECTION) as record:
        assert record.image_sizes == sizes
