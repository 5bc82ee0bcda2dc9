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
import struct
import weakref
from ctypes import CFUNCTYPE, byref, c_int32, c_uint32, c_void_p
from dataclasses import dataclass, field
from typing import Any, Callable, Dict, List, Mapping, NamedTuple, Optional, Sequence, Tuple, Union

from . import _library
from ._errors import HostError
from ._props import integer, model_bytes
from ._records import Record, _made

# What a Python exception inside a camera method answers the library: PTP's
# General Error, a failure that says nothing more than that the camera failed.
CAMERA_EXCEPTION_STATUS = 0x2002
# What the reserved slots answer: StatusNotAvailable, as HostCameraBase's do.
RESERVED_SLOT_STATUS = 96

# QueryCamera requests
REQUEST_VERSION = 7  # answer: u32, preset to 0, its low 16 bits the version
REQUEST_DEVICE_INFO = 9  # answer: the zeroed device-information block
# SendRequest codes
REQUEST_ESTIMATE_LIST_LENGTH = 27  # param u32 39; reply u16, the byte length of the list
REQUEST_ESTIMATE_LIST = 28  # param u32 39; reply the list
REQUEST_ESTIMATE = 29  # param size, format, quality code; reply u32, the estimated bytes
ESTIMATE_LIST_PARAM = 39

DESCRIPTOR_BYTES = 68
DESCRIPTOR_NAME_AT = 4
VERSION_WITH_CAPABILITY_COUNT = 0x0600
DEFAULT_CAPABILITY_COUNT = 44
DEVICE_INFO_FIXED_BYTES = 656
CAPABILITY_PRESENT = 0x80000000


def device_info_bytes(capability_count: int) -> int:
    """The size of the device-information block for N capability entries."""
    return DEVICE_INFO_FIXED_BYTES + 4 * capability_count


class Camera:
    """A camera for record_from_connection: override the methods the library calls.

    Each method gets the connection value given to record_from_connection and
    answers with bytes to write (None: write nothing). It fails with a host status
    by raising camdb.HostError(status); any other exception answers the library
    CAMERA_EXCEPTION_STATUS (0x2002) and is raised again to the caller. Methods the
    library calls that a subclass leaves alone raise NotImplementedError.
    `reserved_calls` lists the reserved slots the library called, in order (none,
    for a library that keeps its contract).
    """

    def __init__(self) -> None:
        self.reserved_calls: List[int] = []

    def descriptor(self, connection: int) -> Optional[bytes]:
        """GetCameraDescriptor: the 68-byte descriptor block (descriptor_block()
        makes one), or fewer bytes, written from its start."""
        raise NotImplementedError("Camera.descriptor")

    def query(self, connection: int, request: int, size: int) -> Optional[bytes]:
        """QueryCamera: the answer to `request`, at most `size` bytes (4 for
        REQUEST_VERSION, the device-information block for REQUEST_DEVICE_INFO,
        whose size follows the version and capability count given before)."""
        raise NotImplementedError("Camera.query")

    def request(self, connection: int, code: int, param: bytes, reply_size: int) -> Optional[bytes]:
        """SendRequest: the reply to `code` with its parameter bytes, at most
        `reply_size` bytes."""
        raise NotImplementedError("Camera.request")

    def capability_count(self, connection: int) -> Optional[int]:
        """GetCapabilityCount: the number of capability entries of the
        device-information block; None leaves the library's default."""
        raise NotImplementedError("Camera.capability_count")


# ---- block helpers for cameras


def descriptor_block(name: Union[str, bytes]) -> bytes:
    """A descriptor block naming the camera's model (at most 63 characters)."""
    text = model_bytes(name, "camera's model name")[:DESCRIPTOR_BYTES - DESCRIPTOR_NAME_AT - 1]
    return bytes(DESCRIPTOR_NAME_AT) + text + bytes(DESCRIPTOR_BYTES - DESCRIPTOR_NAME_AT - len(text))


class ImageFormat(NamedTuple):
    """An image-format entry; the library takes the part of `text` before the first
    colon as the name of an image size."""

    text: str
    width: int
    height: int


@dataclass
class DeviceInfo:
    """The contents of a device-information block (QueryCamera REQUEST_DEVICE_INFO)."""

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
    """The reply of REQUEST_ESTIMATE_LIST for (format, size, quality) settings."""
    return bytes(8) + b"".join(bytes((fmt, size, quality, 0, 0, 0)) for fmt, size, quality in settings)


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

    def answer(self, method: str, pointer: Optional[int], size: int, *arguments: Any) -> int:
        what = f"{type(self.camera).__name__}.{method}"
        try:
            reply = getattr(self.camera, method)(*arguments)
            if reply is not None:
                if not isinstance(reply, (bytes, bytearray, memoryview)):
                    raise TypeError(f"{what} returned {type(reply).__name__}, not bytes or None")
                data = bytes(reply)
                if len(data) > size:
                    raise ValueError(f"{what} answered {len(data)} bytes; the library's block holds {size}")
                if data:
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
    return interface.answer("descriptor", block, DESCRIPTOR_BYTES, connection)


def _on_query(this: int, connection: int, request: int, answer: int) -> int:
    interface = _interfaces.get(this)
    if interface is None:
        return RESERVED_SLOT_STATUS
    if request == REQUEST_VERSION:
        size = 4
    elif request == REQUEST_DEVICE_INFO:
        count = interface.capability_count if interface.version >= VERSION_WITH_CAPABILITY_COUNT \
            else DEFAULT_CAPABILITY_COUNT
        size = device_info_bytes(count)
    else:
        size = 0  # a request the library does not make: nothing to write into
    status = interface.answer("query", answer, size, connection, request, size)
    if request == REQUEST_VERSION and answer:
        interface.version = c_uint32.from_address(answer).value & 0xFFFF
    return status


def _on_request(this: int, connection: int, code: int, param_bytes: int, param: int, reply_bytes: int,
                reply: int) -> int:
    interface = _interfaces.get(this)
    if interface is None:
        return RESERVED_SLOT_STATUS
    data = ctypes.string_at(param, param_bytes) if param and param_bytes else b""
    return interface.answer("request", reply, reply_bytes, connection, code, data, reply_bytes)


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
    return _made(library, status, out, "RKCamDataResetByConnection", (camera, number),
                 f"connection {number} to {camera!r}", interface)


__all__ = ["CAMERA_EXCEPTION_STATUS", "Camera", "DeviceInfo", "ImageFormat", "descriptor_block",
           "device_info_bytes", "estimate_list", "record_from_connection"]
