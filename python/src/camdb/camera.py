"""Cameras written in Python, passed to the library as its host camera interface.

The library takes a C++ object of 48 virtual functions (camdb/host_camera.h) and
calls four of them: slot 0 GetCameraDescriptor, 19 QueryCamera, 23 SendRequest and
47 GetCapabilityCount. Natively the object's first word points to its table of
function pointers and each function takes the object first, then the connection.
The package lays out one such table for every camera: its four functions look up
the Python object behind the pointer they are given and call its methods; the 44
reserved slots answer 96 (StatusNotAvailable) and note the call on the camera.

A method answers with the bytes to write, or None to write nothing, and fails with
a status by raising camdb.HostError(status). Any other exception is caught where
the library called, answered with CAMERA_EXCEPTION_STATUS, and raised again to the
caller of the package's call that made the library ask the camera
(record_from_connection, or reading items 18 and 19 of the record).
"""

from __future__ import annotations

import ctypes
import enum
import struct
import warnings
import weakref
from ctypes import CFUNCTYPE, byref, c_int32, c_uint32, c_void_p
from dataclasses import dataclass, field
from typing import Any, Callable, Dict, Iterable, List, Mapping, NamedTuple, Optional, Sequence, Tuple, Union

from . import _library
from ._arguments import integer, model_bytes
from ._errors import HostError
from ._records import Record, SizeEstimate, made

# What a Python exception inside a camera method answers the library: PTP's
# General Error, a failure that says nothing more than that the camera failed.
CAMERA_EXCEPTION_STATUS = 0x2002
# What the reserved slots answer: StatusNotAvailable, as HostCameraBase's do.
RESERVED_SLOT_STATUS = 96
# PTP's Operation Not Supported and Invalid Parameter, which SizeEstimates answers
# to a request it does not know and to an estimate it does not have.
STATUS_OPERATION_NOT_SUPPORTED = 0x2005
STATUS_INVALID_PARAMETER = 0x201D


class Query(enum.IntEnum):
    """What the library asks with QueryCamera (Camera.query)."""

    VERSION = 7  # a u32, preset to 0, its low 16 bits the camera's version: version_answer()
    DEVICE_INFO = 9  # the zeroed device-information block: DeviceInfo.block()


class Request(enum.IntEnum):
    """What the library asks with SendRequest (Camera.request), for the size
    estimates of a record built from a camera; SizeEstimates answers all three."""

    ESTIMATE_LIST_LENGTH = 27  # param u32 39; reply u16, the byte length of the list
    ESTIMATE_LIST = 28  # param u32 39; reply the list
    ESTIMATE = 29  # param size, format and quality code; reply u32, the estimated bytes


ESTIMATE_LIST_PARAM = 39  # the parameter of the two list requests
# The version from which the library asks GetCapabilityCount and sizes the
# device-information block by it (before: 44 entries).
VERSION_WITH_CAPABILITY_COUNT = 0x0600
DEFAULT_CAPABILITY_COUNT = 44
DESCRIPTOR_BYTES = 68
DESCRIPTOR_NAME_AT = 4
DEVICE_INFO_FIXED_BYTES = 656
CAPABILITY_PRESENT = 0x80000000
ESTIMATE_LIST_HEAD_BYTES = 8
ESTIMATE_LIST_ENTRY_BYTES = 6
# The answers whose size is fixed, and what builds each, for the message about a wrong one.
_FIXED_ANSWERS: Dict[Tuple[str, int], Tuple[int, str]] = {
    ("query", Query.VERSION): (4, "camdb.version_answer builds it"),
    ("request", Request.ESTIMATE_LIST_LENGTH): (2, "a u16; camdb.SizeEstimates.reply builds it"),
    ("request", Request.ESTIMATE): (4, "a u32; camdb.SizeEstimates.reply builds it"),
}


def device_info_bytes(capability_count: int) -> int:
    """The size of the device-information block for N capability entries."""
    return DEVICE_INFO_FIXED_BYTES + 4 * capability_count


class Camera:
    """A camera written in Python, for camdb.record_from_connection: override the
    methods the library calls.

    Each method gets the connection value given to record_from_connection and
    answers with bytes to write (None: write nothing). It fails with a host status
    by raising camdb.HostError(status); any other exception answers the library
    CAMERA_EXCEPTION_STATUS (0x2002) and is raised again to the caller. An answer
    of the wrong size is a ValueError that says what was expected. Methods the
    library calls that a subclass leaves alone raise NotImplementedError.
    `reserved_calls` lists the reserved slots the library called, in order
    (none, for a library that keeps its contract).

    A camera the catalogue does not know, whose record is built from its device
    information and whose size estimates the record asks of it:

    >>> class MyCamera(camdb.Camera):
    ...     info = camdb.DeviceInfo(model_id=0x7A5A0001, model_name="My Cam",
    ...                             formats=[camdb.ImageFormat("Large:1", 2048, 1536)])
    ...     estimates = camdb.SizeEstimates([camdb.SizeEstimate(quality_code=3, format_code=1, size_code=0,
    ...                                                         estimated_bytes=1_500_000)])
    ...     def descriptor(self, connection):
    ...         return camdb.descriptor_block("My Cam")
    ...     def query(self, connection, request, size):
    ...         if request == camdb.Query.VERSION:
    ...             return camdb.version_answer(camdb.VERSION_WITH_CAPABILITY_COUNT)
    ...         return self.info.block(size)
    ...     def capability_count(self, connection):
    ...         return 44
    ...     def request(self, connection, code, param, reply_size):
    ...         return self.estimates.reply(code, param, reply_size)
    >>> with camdb.record_from_connection(MyCamera(), connection=1) as r:
    ...     hex(r.model_id), r.model_name, r.image_sizes, r.size_estimates
    ('0x7a5a0001', 'My Cam', [ImageSize(label='Large', width=2048, height=1536)], \
[SizeEstimate(quality_code=3, format_code=1, size_code=0, estimated_bytes=1500000)])
    """

    def __init__(self) -> None:
        self.reserved_calls: List[int] = []

    def descriptor(self, connection: int) -> Optional[bytes]:
        """GetCameraDescriptor: the 68-byte descriptor block (descriptor_block()
        makes one), or fewer bytes, written from its start."""
        raise NotImplementedError("Camera.descriptor")

    def query(self, connection: int, request: int, size: int) -> Optional[bytes]:
        """QueryCamera: the answer to `request` (a camdb.Query), at most `size`
        bytes: 4 for Query.VERSION (version_answer()), the device-information
        block for Query.DEVICE_INFO (DeviceInfo.block(size)), whose size follows
        the version and capability count given before."""
        raise NotImplementedError("Camera.query")

    def request(self, connection: int, code: int, param: bytes, reply_size: int) -> Optional[bytes]:
        """SendRequest: the reply to `code` (a camdb.Request) with its parameter
        bytes, at most `reply_size` bytes; SizeEstimates.reply() answers them."""
        raise NotImplementedError("Camera.request")

    def capability_count(self, connection: int) -> Optional[int]:
        """GetCapabilityCount: the number of capability entries of the
        device-information block; None leaves the library's default."""
        raise NotImplementedError("Camera.capability_count")


# ---- builders of the camera's answers


def descriptor_block(name: Union[str, bytes]) -> bytes:
    """A descriptor block naming the camera's model (at most 63 characters)."""
    text = model_bytes(name, "camera's model name")[:DESCRIPTOR_BYTES - DESCRIPTOR_NAME_AT - 1]
    return bytes(DESCRIPTOR_NAME_AT) + text + bytes(DESCRIPTOR_BYTES - DESCRIPTOR_NAME_AT - len(text))


def version_answer(version: int) -> bytes:
    """The answer to Query.VERSION: the camera's version as a u32 (from
    VERSION_WITH_CAPABILITY_COUNT, 0x0600, the library asks capability_count)."""
    return struct.pack("<I", integer(version, "version", 0, 0xFFFF))


class _ImageFormatFields(NamedTuple):
    text: str
    width: int
    height: int


class ImageFormat(_ImageFormatFields):
    """An image-format entry of the device information, as a camera writes it:
    `text` is the format text ("Large:1"), of which the library takes the part
    before the first colon, blanks removed, as the name of an image size. An
    entry without a colon gives no image size (a camera may send one, so the
    entry is written all the same), and making one warns (ImageFormatWarning:
    "ImageFormat('Large', ...) gives no image size: the library takes the name
    of a size from before the first colon of the text, as in 'Large:1'")."""

    __slots__ = ()

    def __new__(cls, text: str, width: int, height: int) -> ImageFormat:
        if isinstance(text, str) and ":" not in text:
            warnings.warn(f"ImageFormat({text!r}, ...) gives no image size: the library takes the name of a size "
                          f"from before the first colon of the text, as in '{text}:1'", ImageFormatWarning, 2)
        return super().__new__(cls, text, width, height)


class ImageFormatWarning(UserWarning):
    """An ImageFormat whose text names no image size (no colon in it)."""


@dataclass
class DeviceInfo:
    """The contents of a device-information block (the answer to
    Query.DEVICE_INFO): block(size) lays it out."""

    model_id: int = 0
    model_name: str = ""
    formats: Sequence[ImageFormat] = ()  # at most 16 fit
    left: int = 0
    right: int = 0
    top: int = 0
    bottom: int = 0
    capabilities: Mapping[int, int] = field(default_factory=dict)  # index -> entry word
    capability_entries: Optional[int] = None  # the count written; default all the block holds

    def block(self, size: int) -> bytes:
        """The block laid out in `size` bytes, cut at its end."""
        out = bytearray(max(size, DEVICE_INFO_FIXED_BYTES))
        struct.pack_into("<I", out, 2, self.model_id)
        out[6:38] = self.model_name.encode("latin-1")[:32].ljust(32, b"\0")
        struct.pack_into("<I", out, 38, len(self.formats))
        for k, entry in enumerate(self.formats[:16]):
            at = 42 + 32 * k
            out[at:at + 20] = entry.text.encode("latin-1")[:20].ljust(20, b"\0")
            struct.pack_into("<II", out, at + 20, entry.height, entry.width)
        struct.pack_into("<IIII", out, 554, self.bottom, self.left, self.right, self.top)
        held = max(size - DEVICE_INFO_FIXED_BYTES, 0) // 4
        entries = min(held, 0xFFFF) if self.capability_entries is None else self.capability_entries
        struct.pack_into("<H", out, 652, entries)
        for index, word in self.capabilities.items():
            if index < held:
                struct.pack_into("<I", out, 654 + 4 * index, word)
        return bytes(out[:size])


def estimate_list(settings: Sequence[Tuple[int, int, int]]) -> bytes:
    """The reply to Request.ESTIMATE_LIST for (format, size, quality) settings."""
    return bytes(ESTIMATE_LIST_HEAD_BYTES) + b"".join(bytes((fmt, size, quality, 0, 0, 0))
                                                      for fmt, size, quality in settings)


class SizeEstimates:
    r"""A camera's size estimates, and its replies to the three Request codes.

    >>> estimates = camdb.SizeEstimates([camdb.SizeEstimate(3, 1, 0, 1_500_000)])
    >>> estimates.reply(camdb.Request.ESTIMATE_LIST_LENGTH, b"\x27\0\0\0", 2)
    b'\x0e\x00'
    >>> estimates.reply(camdb.Request.ESTIMATE, bytes((0, 1, 3)), 4) == (1_500_000).to_bytes(4, "little")
    True
    """

    def __init__(self, estimates: Iterable[SizeEstimate]) -> None:
        self.estimates: Tuple[SizeEstimate, ...] = tuple(SizeEstimate(*e) for e in estimates)

    def __repr__(self) -> str:
        return f"SizeEstimates({list(self.estimates)!r})"

    def list_reply(self) -> bytes:
        """The reply to Request.ESTIMATE_LIST: the settings, in order."""
        return estimate_list([(e.format_code, e.size_code, e.quality_code) for e in self.estimates])

    def reply(self, code: int, param: bytes, reply_size: int) -> bytes:
        """The reply to a request: the list's length, the list (cut to
        `reply_size`) or the estimate of the setting `param` names (size,
        format and quality code). An estimate it has not: HostError
        STATUS_INVALID_PARAMETER; another request: STATUS_OPERATION_NOT_SUPPORTED."""
        if code == Request.ESTIMATE_LIST_LENGTH:
            return struct.pack("<H", len(self.list_reply()))
        if code == Request.ESTIMATE_LIST:
            return self.list_reply()[:reply_size]
        if code == Request.ESTIMATE:
            setting = tuple(param[:3])
            for e in self.estimates:
                if (e.size_code, e.format_code, e.quality_code) == setting:
                    return struct.pack("<I", e.estimated_bytes)
            raise HostError(STATUS_INVALID_PARAMETER, f"the estimate of size, format and quality {setting}")
        raise HostError(STATUS_OPERATION_NOT_SUPPORTED, f"request {code}")


# ---- the interface object


class _Object(ctypes.Structure):
    _fields_ = [("vtable", c_void_p)]


_interfaces: "weakref.WeakValueDictionary[int, Interface]" = weakref.WeakValueDictionary()


class Interface:
    """The C++-shaped object the library is given for one camera; a record made
    from it keeps it, and so the camera, alive."""

    __slots__ = ("camera", "object", "address", "pending", "version", "capability_count", "__weakref__")

    def __init__(self, camera: Camera) -> None:
        self.camera = camera
        self.object = _Object(_VTABLE_ADDRESS)
        self.address = ctypes.addressof(self.object)
        self.pending: List[BaseException] = []
        self.version = 0
        self.capability_count = DEFAULT_CAPABILITY_COUNT
        _interfaces[self.address] = self

    def call(self, function: Callable[..., int], *arguments: Any) -> int:
        """Calls the library; raises again what a camera method raised meanwhile."""
        self.pending.clear()
        status = function(*arguments)
        if self.pending:
            raised = self.pending[0]
            self.pending.clear()
            raise raised
        return status

    def answer(self, method: str, pointer: Optional[int], size: int, arguments: Tuple[Any, ...],
               asked: Optional[int] = None) -> int:
        """Calls the camera's method and writes its answer, at most `size` bytes,
        exactly the fixed size of the answer to `asked` (a Query or Request)."""
        what = f"{type(self.camera).__name__}.{method}"
        try:
            reply = getattr(self.camera, method)(*arguments)
            if reply is not None:
                if not isinstance(reply, (bytes, bytearray, memoryview)):
                    raise TypeError(f"{what} returned {type(reply).__name__}, not bytes or None")
                data = bytes(reply)
                to = f" to {type(asked).__name__}.{asked.name}" if isinstance(asked, (Query, Request)) else ""
                fixed = None if asked is None else _FIXED_ANSWERS.get((method, asked))
                if fixed is not None and len(data) != fixed[0]:
                    raise ValueError(f"{what} answered {len(data)} bytes{to}; that answer is {fixed[0]} bytes "
                                     f"({fixed[1]})")
                if len(data) > size:
                    raise ValueError(f"{what} answered {len(data)} bytes{to}; the library's block holds {size}")
                if data and pointer:
                    ctypes.memmove(pointer, data, len(data))
            return 0
        except HostError as e:
            status = e.status
            if isinstance(status, int) and status != 0 and -(1 << 31) <= status < (1 << 31):
                return status
            return self.failed(ValueError(f"{what} raised HostError with the status {status!r}: "
                                          "no failing int32"), what)
        except BaseException as e:  # noqa: B036 - KeyboardInterrupt too must not unwind through C
            return self.failed(e, what)

    def failed(self, error: BaseException, what: str) -> int:
        if hasattr(error, "add_note"):
            error.add_note(f"camdb: raised by {what} where the library asked the camera; "
                           f"the library was answered host status 0x{CAMERA_EXCEPTION_STATUS:X}")
        self.pending.append(error)
        return CAMERA_EXCEPTION_STATUS

    def reserved(self, slot: int) -> None:
        calls = getattr(self.camera, "reserved_calls", None)
        if calls is None:
            calls = self.camera.reserved_calls = []
        calls.append(slot)
        _library.log.warning("camdb: the library called reserved slot %d of %r", slot, self.camera)


def _named(kind: Any, number: int) -> int:
    """A Query or Request member for a number it has, else the number."""
    try:
        member: int = kind(number)
        return member
    except ValueError:
        return number


# ---- the table of functions, shared by every camera

_DESCRIPTOR = CFUNCTYPE(c_int32, c_void_p, c_uint32, c_void_p)
_QUERY = CFUNCTYPE(c_int32, c_void_p, c_uint32, c_uint32, c_void_p)
_REQUEST = CFUNCTYPE(c_int32, c_void_p, c_uint32, c_uint32, c_uint32, c_void_p, c_uint32, c_void_p)
_COUNT = CFUNCTYPE(c_int32, c_void_p, c_uint32, c_void_p)
_RESERVED = CFUNCTYPE(c_int32, c_void_p)
SLOTS = 48
SLOT_DESCRIPTOR, SLOT_QUERY, SLOT_REQUEST, SLOT_CAPABILITY_COUNT = 0, 19, 23, 47


def _on_descriptor(this: int, connection: int, block: int) -> int:
    interface = _interfaces.get(this)
    if interface is None:
        return RESERVED_SLOT_STATUS
    interface.version, interface.capability_count = 0, DEFAULT_CAPABILITY_COUNT
    return interface.answer("descriptor", block, DESCRIPTOR_BYTES, (connection,))


def _on_query(this: int, connection: int, request: int, answer: int) -> int:
    interface = _interfaces.get(this)
    if interface is None:
        return RESERVED_SLOT_STATUS
    asked = _named(Query, request)
    if request == Query.VERSION:
        size = 4
    elif request == Query.DEVICE_INFO:
        count = interface.capability_count if interface.version >= VERSION_WITH_CAPABILITY_COUNT \
            else DEFAULT_CAPABILITY_COUNT
        size = device_info_bytes(count)
    else:
        size = 0  # a request the library does not make: nothing to write into
    status = interface.answer("query", answer, size, (connection, asked, size), asked)
    if request == Query.VERSION and answer:
        interface.version = c_uint32.from_address(answer).value & 0xFFFF
    return status


def _on_request(this: int, connection: int, code: int, param_bytes: int, param: int, reply_bytes: int,
                reply: int) -> int:
    interface = _interfaces.get(this)
    if interface is None:
        return RESERVED_SLOT_STATUS
    data = ctypes.string_at(param, param_bytes) if param and param_bytes else b""
    asked = _named(Request, code)
    return interface.answer("request", reply, reply_bytes, (connection, asked, data, reply_bytes), asked)


def _on_capability_count(this: int, connection: int, count: int) -> int:
    interface = _interfaces.get(this)
    if interface is None:
        return RESERVED_SLOT_STATUS
    variable = c_uint32.from_address(count)
    what = f"{type(interface.camera).__name__}.capability_count"
    try:
        answer = interface.camera.capability_count(connection)
        if answer is not None:
            variable.value = integer(answer, f"answer of {what}", 0, 0xFFFFFFFF)
        return 0
    except HostError as e:
        return e.status if isinstance(e.status, int) and e.status else interface.failed(e, what)
    except BaseException as e:  # noqa: B036
        return interface.failed(e, what)
    finally:
        # The count the library goes on with, whatever the method did.
        interface.capability_count = variable.value


def _reserved(slot: int) -> Callable[[int], int]:
    def on_reserved(this: int) -> int:
        interface = _interfaces.get(this)
        if interface is not None:
            interface.reserved(slot)
        return RESERVED_SLOT_STATUS
    return on_reserved


_FUNCTIONS: Dict[int, Any] = {
    SLOT_DESCRIPTOR: _DESCRIPTOR(_on_descriptor),
    SLOT_QUERY: _QUERY(_on_query),
    SLOT_REQUEST: _REQUEST(_on_request),
    SLOT_CAPABILITY_COUNT: _COUNT(_on_capability_count),
}
for _slot in range(SLOTS):
    _FUNCTIONS.setdefault(_slot, _RESERVED(_reserved(_slot)))
# Module-level, so the callbacks live as long as the package does.
_VTABLE = (c_void_p * SLOTS)(*(ctypes.cast(_FUNCTIONS[s], c_void_p).value for s in range(SLOTS)))
_VTABLE_ADDRESS = ctypes.addressof(_VTABLE)


def record_from_connection(camera: Camera, connection: int) -> Record:
    """A record for a camera written in Python (RKCamDataResetByConnection): a
    catalogue copy when the catalogue knows the model the descriptor names, else a
    record built from the camera's device information, whose items 18 and 19 ask
    the camera. The record keeps the camera alive.

    A status the camera fails with: camdb.HostError; an exception a camera method
    raised: raised again here (the library got CAMERA_EXCEPTION_STATUS)."""
    if not isinstance(camera, Camera):
        raise TypeError(f"the camera must be a camdb.Camera, not {type(camera).__name__}")
    number = integer(connection, "connection", 0, 0xFFFFFFFF)
    library = _library.current()
    interface = Interface(camera)
    out = c_void_p()
    try:
        status = interface.call(library.reset_by_connection, interface.address, number, byref(out))
    except BaseException:
        if out.value:  # made while a method the library ignores the status of raised
            library.release(out.value)
        raise
    label = f"connection {number} to {camera!r}"
    return made(library, status, out, f"making a record from {label}", "RKCamDataResetByConnection",
                (camera, number), label, interface.call)


__all__ = ["CAMERA_EXCEPTION_STATUS", "Camera", "DeviceInfo", "ESTIMATE_LIST_PARAM", "ImageFormat", "Query",
           "Request", "STATUS_INVALID_PARAMETER", "STATUS_OPERATION_NOT_SUPPORTED", "SizeEstimates",
           "VERSION_WITH_CAPABILITY_COUNT", "descriptor_block", "device_info_bytes", "estimate_list",
           "record_from_connection", "version_answer"]
