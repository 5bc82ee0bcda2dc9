"""Records (RKCamDataResetBy*, RKGetCamData, RKCamDataRelease), the catalogue's
model IDs and the model-name list. The item layouts are those camdb/camdb.h
states."""

from __future__ import annotations

import struct
import weakref
from ctypes import byref, c_uint32, c_void_p, create_string_buffer
from typing import Any, Callable, List, NamedTuple, Optional, Tuple, Union

from . import _library
from ._arguments import integer, model_bytes, model_text
from ._errors import STATUS_NO_MORE_ITEMS, BadAnswer, status_error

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


class ModelId(int):
    """A model ID: an int that shows as the inspector writes it, 0x7033304B.

    >>> camdb.ModelId(0x7033304B)
    0x7033304B
    """

    __slots__ = ()

    def __repr__(self) -> str:
        return f"0x{int(self):08X}"

    __str__ = __repr__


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


def _item_error(number: int, detail: str, label: str) -> BadAnswer:
    return BadAnswer(detail, asked=f"reading item {number} of the record ({label})", call="RKGetCamData",
                     arguments=(label, number))


def _direct(function: Callable[..., int], *arguments: Any) -> int:
    return function(*arguments)


def _release(release: Callable[[int], int], handle: int, keep: object) -> None:
    # `keep` rides along so that what the record needs (a live record's camera) outlives it.
    release(handle)


class Record:
    """A camera-data record handed out by the library.

    A context manager: released on leaving the `with` block, or by release(), or
    else when garbage-collected; never twice. The items are read-only
    attributes, read from the library on every access (items 18 and 19 of a
    record made from a camera ask the camera each time). After release every
    read raises ValueError.

    >>> with camdb.record("Fennic K1") as r:
    ...     r.model_id == 0x70333031, r.thumbnail_size
    (True, ThumbnailSize(width=160, height=120))
    """

    __slots__ = ("_library", "_handle", "_finalizer", "_call", "_label", "__weakref__")

    def __init__(self, library: _library.Library, handle: int, label: str,
                 call: Callable[..., int] = _direct) -> None:
        """Takes over a record the library handed out. `label` says in messages
        how it was made; `call` makes the record's calls of the library (a live
        record's goes through its camera, which it keeps alive)."""
        self._library = library
        self._handle: Optional[int] = handle
        self._call = call
        self._label = label
        self._finalizer = weakref.finalize(self, _release, library.release, handle, call)

    # ---- lifetime

    def release(self) -> None:
        """Hands the record back to the library; later calls do nothing."""
        self._handle = None
        self._finalizer()

    @property
    def released(self) -> bool:
        """True once the record is handed back."""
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
        asked = f"reading item {item} of the record ({self._label})"
        size = c_uint32()
        status = self._call(get, handle, item, byref(size), None)
        if status:
            raise status_error(status, asked, "RKGetCamData", (self._label, item))
        capacity = size.value
        if item == ITEM_LAST:
            if capacity > SIZE_ESTIMATE_BYTES * MAX_SIZE_ESTIMATES:
                raise _item_error(item, f"{capacity} bytes is more than any camera lists", self._label)
            capacity = SIZE_ESTIMATE_BYTES * MAX_SIZE_ESTIMATES
        buffer = create_string_buffer(capacity or 1)  # a real buffer: null is the size query
        written = c_uint32(size.value)
        status = self._call(get, handle, item, byref(written), buffer)
        if status:
            raise status_error(status, asked, "RKGetCamData", (self._label, item))
        if written.value != size.value:
            raise _item_error(item, f"size {size.value} on the size query but {written.value} when filled",
                              self._label)
        return buffer.raw[:size.value]

    def _fixed(self, number: int, size: int) -> bytes:
        raw = self.raw_item(number)
        if len(raw) != size:
            raise _item_error(number, f"{len(raw)} bytes instead of {size}", self._label)
        return raw

    def _u16(self, number: int) -> int:
        value: int = _U16(self._fixed(number, 2))[0]
        return value

    def _u32(self, number: int) -> int:
        value: int = _U32(self._fixed(number, 4))[0]
        return value

    def _text(self, number: int) -> str:
        # The whole item is the text and its one terminating zero.
        raw = self.raw_item(number)
        if not raw or raw.find(0) != len(raw) - 1:
            raise _item_error(number, "not one zero-terminated text", self._label)
        return raw[:-1].decode("latin-1")

    @property
    def model_id(self) -> ModelId:
        """Item 1."""
        return ModelId(self._u32(1))

    @property
    def model_name(self) -> str:
        """Item 2: the model name; the names of one camera joined by ", "."""
        return self._text(2)

    @property
    def alias_names(self) -> str:
        """Item 3: the alias names joined by "," (often empty)."""
        return self._text(3)

    @property
    def aliases(self) -> List[str]:
        """Item 3 split at its commas; no names when it is empty."""
        names = self.alias_names
        return names.split(",") if names else []

    @property
    def item4_kind(self) -> int:
        """Item 4."""
        return self._u16(4)

    @property
    def item5_flag(self) -> int:
        """Item 5."""
        return self._u16(5)

    @property
    def item6_flag(self) -> int:
        """Item 6."""
        return self._u16(6)

    @property
    def image_size_count(self) -> int:
        """Item 7: the number of image sizes, at most 4."""
        return self._u32(7)

    @property
    def image_sizes(self) -> List[ImageSize]:
        """Item 8: the image sizes, largest first in the catalogue."""
        raw = self.raw_item(8)
        if len(raw) % IMAGE_SIZE_SLOT_BYTES:
            raise _item_error(8, f"{len(raw)} bytes is no whole number of 72-byte slots", self._label)
        sizes = []
        for at in range(0, len(raw), IMAGE_SIZE_SLOT_BYTES):
            end = raw.find(0, at, at + IMAGE_SIZE_LABEL_BYTES)
            if end < 0:
                raise _item_error(8, "a label without its terminating zero", self._label)
            width, height = _SIZE(raw, at + IMAGE_SIZE_LABEL_BYTES)
            sizes.append(ImageSize(raw[at:end].decode("latin-1"), width, height))
        return sizes

    @property
    def item9_flag(self) -> int:
        """Item 9."""
        return self._u16(9)

    @property
    def item10_mask(self) -> int:
        """Item 10."""
        return self._u32(10)

    @property
    def thumbnail_area(self) -> ThumbnailArea:
        """Item 11; reading it normalises the record's area, as the library does."""
        return ThumbnailArea(*_AREA(self._fixed(11, 16)))

    @property
    def item12_flags(self) -> int:
        """Item 12."""
        return self._u32(12)

    @property
    def item13_nibbles(self) -> int:
        """Item 13."""
        return self._u32(13)

    @property
    def item14_level(self) -> int:
        """Item 14."""
        return self._u32(14)

    @property
    def item15_flag(self) -> int:
        """Item 15."""
        return self._u32(15)

    @property
    def thumbnail_size(self) -> ThumbnailSize:
        """Item 16."""
        return ThumbnailSize(*_SIZE(self._fixed(16, 8)))

    @property
    def item17_flag(self) -> int:
        """Item 17."""
        return self._u32(17)

    @property
    def size_estimate_count(self) -> int:
        """Item 18: the number of size estimates (a live record asks its camera)."""
        return self._u32(18)

    @property
    def size_estimates(self) -> List[SizeEstimate]:
        """Item 19: the size estimates (a live record asks its camera)."""
        raw = self.raw_item(19)
        if len(raw) % SIZE_ESTIMATE_BYTES:
            raise _item_error(19, f"{len(raw)} bytes is no whole number of 7-byte entries", self._label)
        return [SizeEstimate(raw[at], raw[at + 1], raw[at + 2], _U32(raw, at + 3)[0])
                for at in range(0, len(raw), SIZE_ESTIMATE_BYTES)]


def made(library: _library.Library, status: int, out: c_void_p, asked: str, call: str, arguments: Tuple[Any, ...],
         label: str, record_call: Callable[..., int] = _direct) -> Record:
    """The record an RKCamDataResetBy* call made, or the exception for its status."""
    if status:
        raise status_error(status, asked, call, arguments)
    if not out.value:
        raise BadAnswer("success without a record", asked=asked, call=call, arguments=arguments)
    return Record(library, out.value, label, record_call)


def record_by_name(name: Union[str, bytes]) -> Record:
    """RKCamDataResetByModelName: the record a model name or an alias name finds."""
    library = _library.current()
    out = c_void_p()
    status = library.reset_by_model_name(model_bytes(name, "model name"), byref(out))
    return made(library, status, out, f"looking up the model name {model_text(name)}", "RKCamDataResetByModelName",
                (name,), f"model name {model_text(name)}")


def record_by_id(model_id: int) -> Record:
    """RKCamDataResetByID: the record of the catalogue model with this ID."""
    number = integer(model_id, "model ID", 0, 0xFFFFFFFF)
    library = _library.current()
    out = c_void_p()
    status = library.reset_by_id(number, byref(out))
    return made(library, status, out, f"looking up the model ID 0x{number:08X}", "RKCamDataResetByID", (number,),
                f"model ID 0x{number:08X}")


def model_ids() -> List[ModelId]:
    """The model IDs of the catalogue, in catalogue order.

    >>> camdb.model_ids()[:2]
    [0x70333031, 0x70333033]
    """
    enum_id = _library.current().enum_cam_model_id
    ids: List[ModelId] = []
    model_id = c_uint32()
    while True:
        status = enum_id(len(ids), byref(model_id))
        if status == STATUS_NO_MORE_ITEMS:
            return ids
        if status:
            raise status_error(status, f"listing the catalogue at position {len(ids)}", "RKEnumCamModelID",
                               (len(ids),))
        ids.append(ModelId(model_id.value))
        if len(ids) > 0xFFFF:  # far more than any catalogue: an enumeration that never ends
            raise BadAnswer("no end within 65536 positions", asked="listing the catalogue", call="RKEnumCamModelID")


def names() -> List[str]:
    """The model-name list, in list order (what 0xD032 answers).

    >>> camdb.names()[:3]
    ['Fennic K1', 'Fennic K1 Plus', 'Fennic X3']
    """
    enum_names = _library.current().enum_model_name
    asked = "listing the model names"
    count = c_uint32()
    status = enum_names(byref(count), None)
    if status:
        raise status_error(status, asked, "CDEnumCamModelName", ())
    n = count.value
    if n > 0x100000:
        raise BadAnswer(f"{n} names", asked=asked, call="CDEnumCamModelName")
    buffer = create_string_buffer(4 + NAME_SLOT_BYTES * n)
    filled = c_uint32(n)
    status = enum_names(byref(filled), buffer)
    if status:
        raise status_error(status, asked, "CDEnumCamModelName", ())
    raw = buffer.raw
    if filled.value != n or _U32(raw, 0)[0] != n:
        raise BadAnswer("the count changed between the size query and the list", asked=asked,
                        call="CDEnumCamModelName")
    result = []
    for i in range(n):
        at = 4 + NAME_SLOT_BYTES * i
        end = raw.find(0, at, at + NAME_SLOT_BYTES)
        if end < 0:
            raise BadAnswer(f"slot {i} has no terminating zero", asked=asked, call="CDEnumCamModelName")
        result.append(raw[at:end].decode("latin-1"))
    return result
