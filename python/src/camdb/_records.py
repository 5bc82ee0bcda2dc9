"""Records (RKCamDataResetBy*, RKGetCamData, RKCamDataRelease), the catalogue and
the model-name list. The item layouts are those camdb/camdb.h states."""

from __future__ import annotations

import struct
import weakref
from ctypes import byref, c_uint32, c_void_p, create_string_buffer
from typing import TYPE_CHECKING, Any, Callable, List, NamedTuple, Optional, Union

from . import _library
from ._errors import STATUS_NO_MORE_ITEMS, BadAnswer, status_error
from ._props import integer, model_bytes

if TYPE_CHECKING:
    from .camera import Interface

ITEM_FIRST, ITEM_LAST = 1, 19
IMAGE_SIZE_SLOT_BYTES = 72
IMAGE_SIZE_LABEL_BYTES = 64
SIZE_ESTIMATE_BYTES = 7
# Item 19 of a live record is asked of the camera afresh for the fill, and the
# list may then be longer than on the size query: the fill gets room for the
# longest list a camera can give.
MAX_SIZE_ESTIMATES = 10921
NAME_SLOT_BYTES = 260

_U16 = struct.Struct("<H").unpack_from
_U32 = struct.Struct("<I").unpack_from
_SIZE = struct.Struct("<II").unpack_from
_AREA = struct.Struct("<IIII").unpack_from


class ImageSize(NamedTuple):
    """A slot of item 8."""

    label: str
    width: int
    height: int


class ThumbnailArea(NamedTuple):
    """Item 11: the picture area inside the thumbnail, in thumbnail pixels."""

    left: int
    right: int
    top: int
    bottom: int


class ThumbnailSize(NamedTuple):
    """Item 16: the thumbnail's size in pixels."""

    width: int
    height: int


class SizeEstimate(NamedTuple):
    """An entry of item 19: the estimated file size of one quality and size setting."""

    quality_code: int
    format_code: int
    size_code: int
    estimated_bytes: int


def _fixed(number: int, raw: bytes, size: int) -> bytes:
    if len(raw) != size:
        raise BadAnswer(f"item {number}: {len(raw)} bytes instead of {size}", call="RKGetCamData")
    return raw


def _u16(number: int, raw: bytes) -> int:
    return int(_U16(_fixed(number, raw, 2))[0])


def _u32(number: int, raw: bytes) -> int:
    return int(_U32(_fixed(number, raw, 4))[0])


def _text(number: int, raw: bytes) -> str:
    # The whole item is the text and its one terminating zero.
    if not raw or raw.find(0) != len(raw) - 1:
        raise BadAnswer(f"item {number}: not one zero-terminated text", call="RKGetCamData")
    return raw[:-1].decode("latin-1")


def _release(release: Callable[[int], int], handle: int, interface: Optional[Interface]) -> None:
    # `interface` rides along so that a live record's camera object outlives the record.
    release(handle)


class Record:
    """A camera-data record handed out by the library.

    A context manager: released on leaving the `with` block, or by release(), or
    else when garbage-collected; never twice. The items are read-only attributes,
    read from the library on every access (items 18 and 19 of a record made from a
    camera ask the camera each time). After release every read raises ValueError.
    """

    __slots__ = ("_library", "_handle", "_finalizer", "_interface", "_label", "__weakref__")

    def __init__(self, library: _library.Library, handle: int, label: str,
                 interface: Optional[Interface] = None) -> None:
        self._library = library
        self._handle: Optional[int] = handle
        self._interface = interface
        self._label = label
        self._finalizer = weakref.finalize(self, _release, library.release, handle, interface)

    # ---- lifetime

    def release(self) -> None:
        """Hands the record back to the library; later calls do nothing."""
        self._handle = None
        self._finalizer()

    @property
    def released(self) -> bool:
        return self._handle is None

    def __enter__(self) -> Record:
        self._checked()
        return self

    def __exit__(self, *exc: Any) -> None:
        self.release()

    def __repr__(self) -> str:
        state = " released" if self._handle is None else ""
        return f"<camdb.Record{state} ({self._label})>"

    def _checked(self) -> int:
        handle = self._handle
        if handle is None:
            raise ValueError(f"the record ({self._label}) is released")
        return handle

    @property
    def library(self) -> _library.Library:
        """The library the record came from."""
        return self._library

    # ---- items

    def raw_item(self, number: int) -> bytes:
        """The bytes of item `number` (1 to 19): a size query, then the fill.
        Another number: camdb.NotAvailable."""
        handle = self._checked()
        item = integer(number, "item number", 0, 0xFFFFFFFF)
        get = self._library.get_cam_data
        size = c_uint32()
        status = self._call(get, handle, item, byref(size), None)
        if status:
            raise status_error(status, "RKGetCamData", (self._label, item))
        capacity = size.value
        if item == ITEM_LAST:
            if capacity > SIZE_ESTIMATE_BYTES * MAX_SIZE_ESTIMATES:
                raise BadAnswer(f"item 19: {capacity} bytes is more than any camera lists",
                                call="RKGetCamData", arguments=(self._label, item))
            capacity = SIZE_ESTIMATE_BYTES * MAX_SIZE_ESTIMATES
        buffer = create_string_buffer(capacity or 1)  # a real buffer: null is the size query
        written = c_uint32(size.value)
        status = self._call(get, handle, item, byref(written), buffer)
        if status:
            raise status_error(status, "RKGetCamData", (self._label, item))
        if written.value != size.value:
            raise BadAnswer(f"item {item}: size {size.value} on the size query but {written.value} when filled",
                            call="RKGetCamData", arguments=(self._label, item))
        return buffer.raw[:size.value]

    def _call(self, function: Callable[..., int], *arguments: Any) -> int:
        if self._interface is None:
            return function(*arguments)
        return self._interface.call(function, *arguments)

    @property
    def model_id(self) -> int:
        """Item 1."""
        return _u32(1, self.raw_item(1))

    @property
    def model_name(self) -> str:
        """Item 2: the model name; the names of one camera joined by ", "."""
        return _text(2, self.raw_item(2))

    @property
    def alias_names(self) -> str:
        """Item 3: the alias names joined by "," (often empty)."""
        return _text(3, self.raw_item(3))

    @property
    def aliases(self) -> List[str]:
        """Item 3 split at its commas; no names when it is empty."""
        names = self.alias_names
        return names.split(",") if names else []

    @property
    def item4_kind(self) -> int:
        """Item 4."""
        return _u16(4, self.raw_item(4))

    @property
    def item5_flag(self) -> int:
        """Item 5."""
        return _u16(5, self.raw_item(5))

    @property
    def item6_flag(self) -> int:
        """Item 6."""
        return _u16(6, self.raw_item(6))

    @property
    def image_size_count(self) -> int:
        """Item 7: the number of image sizes, at most 4."""
        return _u32(7, self.raw_item(7))

    @property
    def image_sizes(self) -> List[ImageSize]:
        """Item 8: the image sizes, largest first in the catalogue."""
        raw = self.raw_item(8)
        if len(raw) % IMAGE_SIZE_SLOT_BYTES:
            raise BadAnswer(f"item 8: {len(raw)} bytes is no whole number of 72-byte slots", call="RKGetCamData")
        sizes = []
        for at in range(0, len(raw), IMAGE_SIZE_SLOT_BYTES):
            end = raw.find(0, at, at + IMAGE_SIZE_LABEL_BYTES)
            if end < 0:
                raise BadAnswer("item 8: a label without its terminating zero", call="RKGetCamData")
            width, height = _SIZE(raw, at + IMAGE_SIZE_LABEL_BYTES)
            sizes.append(ImageSize(raw[at:end].decode("latin-1"), width, height))
        return sizes

    @property
    def item9_flag(self) -> int:
        """Item 9."""
        return _u16(9, self.raw_item(9))

    @property
    def item10_mask(self) -> int:
        """Item 10."""
        return _u32(10, self.raw_item(10))

    @property
    def thumbnail_area(self) -> ThumbnailArea:
        """Item 11; reading it normalises the record's area, as the library does."""
        return ThumbnailArea(*_AREA(_fixed(11, self.raw_item(11), 16)))

    @property
    def item12_flags(self) -> int:
        """Item 12."""
        return _u32(12, self.raw_item(12))

    @property
    def item13_nibbles(self) -> int:
        """Item 13."""
        return _u32(13, self.raw_item(13))

    @property
    def item14_level(self) -> int:
        """Item 14."""
        return _u32(14, self.raw_item(14))

    @property
    def item15_flag(self) -> int:
        """Item 15."""
        return _u32(15, self.raw_item(15))

    @property
    def thumbnail_size(self) -> ThumbnailSize:
        """Item 16."""
        return ThumbnailSize(*_SIZE(_fixed(16, self.raw_item(16), 8)))

    @property
    def item17_flag(self) -> int:
        """Item 17."""
        return _u32(17, self.raw_item(17))

    @property
    def size_estimate_count(self) -> int:
        """Item 18: the number of size estimates (a live record asks its camera)."""
        return _u32(18, self.raw_item(18))

    @property
    def size_estimates(self) -> List[SizeEstimate]:
        """Item 19: the size estimates (a live record asks its camera)."""
        raw = self.raw_item(19)
        if len(raw) % SIZE_ESTIMATE_BYTES:
            raise BadAnswer(f"item 19: {len(raw)} bytes is no whole number of 7-byte entries", call="RKGetCamData")
        return [SizeEstimate(raw[at], raw[at + 1], raw[at + 2], _U32(raw, at + 3)[0])
                for at in range(0, len(raw), SIZE_ESTIMATE_BYTES)]


def _made(library: _library.Library, status: int, out: c_void_p, call: str, arguments: tuple, label: str,
          interface: Optional[Interface] = None) -> Record:
    if status:
        raise status_error(status, call, arguments)
    if not out.value:
        raise BadAnswer("success without a record", call=call, arguments=arguments)
    return Record(library, out.value, label, interface)


def record(name_or_id: Union[str, bytes, int]) -> Record:
    """A record, a copy of the catalogue entry with this model ID (an int) or that a
    model name or one of its alias names finds (str or bytes). Use it as a context
    manager. No such model: camdb.NotAvailable."""
    library = _library.current()
    out = c_void_p()
    if isinstance(name_or_id, (str, bytes)):
        name = model_bytes(name_or_id, "model name")
        status = library.reset_by_model_name(name, byref(out))
        return _made(library, status, out, "RKCamDataResetByModelName", (name_or_id,), f"model name {name_or_id!r}")
    model_id = integer(name_or_id, "model ID (or name)", 0, 0xFFFFFFFF)
    status = library.reset_by_id(model_id, byref(out))
    return _made(library, status, out, "RKCamDataResetByID", (model_id,), f"model ID 0x{model_id:08X}")


def models() -> List[int]:
    """The model IDs of the catalogue, in catalogue order."""
    enum_id = _library.current().enum_cam_model_id
    ids = []
    model_id = c_uint32()
    while True:
        status = enum_id(len(ids), byref(model_id))
        if status == STATUS_NO_MORE_ITEMS:
            return ids
        if status:
            raise status_error(status, "RKEnumCamModelID", (len(ids),))
        ids.append(model_id.value)
        if len(ids) > 0xFFFF:  # far more than any catalogue: an enumeration that never ends
            raise BadAnswer("no end within 65536 positions", call="RKEnumCamModelID")


def names() -> List[str]:
    """The model-name list, in list order."""
    enum_names = _library.current().enum_model_name
    count = c_uint32()
    status = enum_names(byref(count), None)
    if status:
        raise status_error(status, "CDEnumCamModelName", ())
    n = count.value
    if n > 0x100000:
        raise BadAnswer(f"{n} names", call="CDEnumCamModelName")
    buffer = create_string_buffer(4 + NAME_SLOT_BYTES * n)
    filled = c_uint32(n)
    status = enum_names(byref(filled), buffer)
    if status:
        raise status_error(status, "CDEnumCamModelName", ())
    raw = buffer.raw
    if filled.value != n or _U32(raw, 0)[0] != n:
        raise BadAnswer("the count changed between the size query and the list", call="CDEnumCamModelName")
    result = []
    for i in range(n):
        at = 4 + NAME_SLOT_BYTES * i
        end = raw.find(0, at, at + NAME_SLOT_BYTES)
        if end < 0:
            raise BadAnswer(f"slot {i} has no terminating zero", call="CDEnumCamModelName")
        result.append(raw[at:end].decode("latin-1"))
    return result
