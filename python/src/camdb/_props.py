"""The vendor properties, decoded: CDGetDevicePropDesc and CDGetDevicePropValue,
and the one decoder of their answers.

The decoder reads a DevicePropDesc dataset field after field with `struct`, as
camdb/prop_desc.hpp does: the same checks, refusals at the same offsets, in the
same words. The layout is camdb/camdb.h's: code u16, data type u16, get/set u8,
FactoryDefaultValue, CurrentValue, FormFlag u8, and for an enumeration a u16
count and the values; zero bytes may follow, counted in the answer's size.
"""

from __future__ import annotations

import enum
import struct
from typing import Callable, Dict, NamedTuple, Optional, Tuple, Union

from . import _library
from ._arguments import ModelName, code_text, property_code
from ._errors import BadAnswer, Error, NotAvailable
from ._registry import CODE_MEMBERS, MODES
from ._suggest import property_refusal

TEXT_FIELD_BYTES = 261  # a count byte, then 260 8-bit characters
TEXT_CHARS_BYTES = 260
HEAD_BYTES = 5  # code u16, data type u16, get/set u8


class DataType(enum.IntEnum):
    """The PTP data types the library writes; str() reads "UINT8 (0x0002)"."""

    UINT8 = 0x0002
    UINT16 = 0x0004
    UINT32 = 0x0006
    AUINT32 = 0x4006
    STR = 0xFFFF

    def __str__(self) -> str:
        return f"{self.name} (0x{self.value:04X})"


class Form(enum.IntEnum):
    """The FormFlag of a dataset; the library writes no range form. str()
    reads "ENUMERATION (0x02)"."""

    NONE = 0x00
    ENUMERATION = 0x02

    def __str__(self) -> str:
        return f"{self.name} (0x{self.value:02X})"


Value = Union[int, Tuple[int, ...], str]
"""A property value: a number (UINT8, UINT16, UINT32), the elements of an
AUINT32, or the text of a STR."""


class PropertyDescription(NamedTuple):
    """A decoded DevicePropDesc dataset.

    `code` is a camdb.PropertyCode when the registry knows it. `enumeration`
    holds the allowed values (empty without that form). `dataset_bytes` is the
    size of the dataset proper, `trailing_zeros` the zero bytes after it that
    the answer's size counts, and `raw` the exact bytes of the answer."""

    code: int
    data_type: DataType
    settable: bool  # get/set 0x01; get only 0x00
    default: Value  # FactoryDefaultValue
    current: Value  # CurrentValue
    form: Form
    enumeration: Tuple[Value, ...]
    dataset_bytes: int
    trailing_zeros: int
    raw: bytes


class PropertyValue(NamedTuple):
    """A decoded bare value, read as `data_type`; `raw` holds the exact bytes."""

    code: int
    data_type: DataType
    value: Value
    raw: bytes


# ---- the decoder

_U16 = struct.Struct("<H")
_U32 = struct.Struct("<I")
_HEAD = struct.Struct("<HHB")  # code, data type, get/set


class _Reader:
    """Bytes read from the front, one field at a time. `field` names the field
    being read (an enumeration value as its number and the count), so that a
    refusal says which one stopped holding together, and where."""

    def __init__(self, raw: bytes) -> None:
        self.raw = raw
        self.at = 0
        self.field: Union[str, Tuple[int, int]] = "the dataset head"

    def refuse(self, detail: str, at: int) -> BadAnswer:
        return BadAnswer(detail, offset=at, raw=self.raw)

    def name(self) -> str:
        field = self.field
        return field if isinstance(field, str) else f"enumeration value {field[0]} of {field[1]}"

    def truncated(self, more: str = "") -> BadAnswer:
        return self.refuse(f"truncated dataset: {self.name()} at offset {self.at}{more}", self.at)

    def inconsistent(self, more: str) -> BadAnswer:
        return self.refuse(f"inconsistent dataset: {self.name()} at offset {self.at}{more}", self.at)

    def take(self, size: int) -> int:
        """Where the next `size` bytes start; the reader moves past them."""
        start = self.at
        if start + size > len(self.raw):
            raise self.truncated()
        self.at = start + size
        return start

    def u8(self) -> int:
        return self.raw[self.take(1)]

    def u16(self) -> int:
        value: int = _U16.unpack_from(self.raw, self.take(2))[0]
        return value

    def u32(self) -> int:
        value: int = _U32.unpack_from(self.raw, self.take(4))[0]
        return value

    def elements(self) -> Tuple[int, ...]:
        """An AUINT32: a u32 element count, then the elements."""
        start = self.at
        count = self.u32()
        remaining = len(self.raw) - self.at
        if count > remaining // 4:
            self.at = start
            raise self.truncated(f" counts {count} elements, {remaining} bytes remain")
        values: Tuple[int, ...] = struct.unpack_from(f"<{count}I", self.raw, self.take(4 * count))
        return values

    def text(self) -> str:
        """A counted text field: a count byte (the characters and their zero),
        the 8-bit characters, zeros to the field's end."""
        start = self.take(TEXT_FIELD_BYTES)
        self.at = start  # a refusal names the field's start
        count = self.raw[start]
        chars = self.raw[start + 1:start + TEXT_FIELD_BYTES]
        if count == 0:
            raise self.inconsistent(" has the count 0 (a name counts its terminating zero)")
        length = chars.find(0)
        if length < 0:
            length = TEXT_CHARS_BYTES
        if length + 1 != count:
            raise self.inconsistent(f" counts {count} but holds {length} characters and a zero")
        if chars.count(0, count) != TEXT_CHARS_BYTES - count:
            raise self.inconsistent(" has bytes after its name")
        self.at = start + TEXT_FIELD_BYTES
        return chars[:length].decode("latin-1")

    def zeros_to_the_end(self) -> int:
        """How many bytes are left; each must be zero."""
        rest = self.raw[self.at:]
        if rest.count(0) != len(rest):
            first = self.at + len(rest) - len(rest.lstrip(b"\0"))
            raise self.refuse(f"inconsistent dataset: byte {first} after the dataset is not zero", first)
        return len(rest)


# By data type number: the type, and how one of its values is read.
_DATA_TYPES: Dict[int, DataType] = {t.value: t for t in DataType}
_FORMS: Dict[int, Form] = {f.value: f for f in Form}
_VALUE_READERS: Dict[int, Callable[[_Reader], Value]] = {
    DataType.UINT8: _Reader.u8, DataType.UINT16: _Reader.u16, DataType.UINT32: _Reader.u32,
    DataType.AUINT32: _Reader.elements, DataType.STR: _Reader.text,
}


def decode_prop_desc(data: Union[bytes, bytearray, memoryview], code: Optional[int] = None) -> PropertyDescription:
    """Decodes a DevicePropDesc answer.

    Refuses with camdb.BadAnswer (its `offset` says where) a dataset that ends
    early, a data type or form the library never writes, a get/set byte other
    than 0 or 1, a malformed counted name and non-zero bytes after the dataset.
    Given the code asked about (its low 16 bits count), it also refuses an
    answer about another code and an answer whose bytes are all zero (a dataset
    starts with its non-zero code).

    >>> d = camdb.decode_prop_desc(bytes.fromhex("0AD0020001FF000203000002 06"))
    >>> d.data_type, d.default, d.enumeration
    (<DataType.UINT8: 2>, 255, (0, 2, 6))
    """
    raw = bytes(data)
    reader = _Reader(raw)
    if code is not None and raw and not any(raw):
        raise reader.refuse(f"the library reported {len(raw)} bytes for {code_text(code & 0xFFFF)} but wrote none "
                            "of them (at offset 0)", 0)
    property_code, type_number, access = _HEAD.unpack_from(raw, reader.take(HEAD_BYTES))
    data_type = _DATA_TYPES.get(type_number)
    if data_type is None:
        raise reader.refuse(f"unsupported data type 0x{type_number:04X} at offset 2", 2)
    if access > 1:
        raise reader.refuse(f"inconsistent dataset: get/set byte 0x{access:02X} at offset 4", 4)
    read_value = _VALUE_READERS[data_type]
    reader.field = "FactoryDefaultValue"
    default = read_value(reader)
    reader.field = "CurrentValue"
    current = read_value(reader)
    reader.field = "FormFlag"
    form = _FORMS.get(reader.u8())
    enumeration: Tuple[Value, ...] = ()
    if form is Form.ENUMERATION:
        reader.field = "NumberOfValues"
        count = reader.u16()
        values = []
        for i in range(count):
            reader.field = (i + 1, count)
            values.append(read_value(reader))
        enumeration = tuple(values)
    elif form is None:
        raise reader.refuse(f"unsupported form flag 0x{raw[reader.at - 1]:02X} at offset {reader.at - 1}",
                            reader.at - 1)
    dataset_bytes = reader.at
    trailing = reader.zeros_to_the_end()
    if code is not None and property_code != code & 0xFFFF:
        raise reader.refuse(f"the dataset describes {code_text(property_code)}, not {code_text(code & 0xFFFF)} "
                            "(at offset 0)", 0)
    return PropertyDescription(CODE_MEMBERS.get(property_code, property_code), data_type, access == 1, default,
                               current, form, enumeration, dataset_bytes, trailing, raw)


def decode_prop_value(data: Union[bytes, bytearray, memoryview], data_type: int) -> Value:
    """Decodes a bare value as `data_type`, the data type its description gives;
    every byte must belong to the value. An unknown data type is a ValueError.

    >>> camdb.decode_prop_value(bytes.fromhex("31303370"), camdb.DataType.UINT32) == 0x70333031
    True
    """
    if isinstance(data_type, bool) or not isinstance(data_type, int) or data_type not in _DATA_TYPES:
        shown = f"0x{data_type:04X}" if isinstance(data_type, int) else repr(data_type)
        raise ValueError(f"unsupported data type {shown}")
    reader = _Reader(bytes(data))
    reader.field = "the value"
    value = _VALUE_READERS[data_type](reader)
    left = len(reader.raw) - reader.at
    if left:
        raise reader.refuse(f"inconsistent value: {left} bytes after the {_DATA_TYPES[data_type].name} value "
                            f"at offset {reader.at}", reader.at)
    return value


# ---- the calls


def device_prop_desc(model: ModelName, code: int, mode: Optional[int] = None) -> PropertyDescription:
    """The DevicePropDesc of a property for a model (its name, or a camdb.Model),
    decoded.

    `code` is a camdb.PropertyCode or an int from 0 to 0xFFFF (a ValueError
    beyond; camdb.library().device_prop_desc passes all 32 bits to the library,
    which reads the low 16); `mode` None passes a null mode pointer, which a
    property may tell from 0 (the modes a code tells apart:
    camdb.PropertyCode.X.modes). `.raw` holds the exact bytes of the answer.

    Refused: camdb.NotAvailable, with the inspector's suggestions for a code the
    registry does not list or a model name no property answers, and for a
    description another mode gives, those modes; bytes that do not decode:
    camdb.BadAnswer (with the bytes as `.raw`).

    >>> camdb.device_prop_desc("Fennic K6", camdb.PropertyCode.CAPTURE_ENUM_D00A, mode=4).enumeration
    (0, 2, 6)
    >>> camdb.device_prop_desc("Fennic K6", camdb.PropertyCode.SETTING_ENUM_D040)
    Traceback (most recent call last):
    camdb.NotAvailable: describing property 0xD040 of 'Fennic K6': not available (96); it answers with mode 1, 4
    """
    property_code(code)
    try:
        raw = _library.current().device_prop_desc(model, code, mode)
    except NotAvailable as refused:
        raise property_refusal(refused, model, code) from None
    try:
        return decode_prop_desc(raw, code)
    except BadAnswer as e:
        arguments = (model, code, mode)
        raise e.about(_library.asked("CDGetDevicePropDesc", arguments), "CDGetDevicePropDesc", arguments) from None


def value_type(model: ModelName, code: int) -> DataType:
    """The data type of a property's value: that of its description in the first
    mode (of camdb.MODES) that gives one."""
    for mode in MODES:
        try:
            return device_prop_desc(model, code, mode).data_type
        except Error:
            continue
    arguments = (model, code)
    raise BadAnswer("no description gives the value's data type", asked=_library.asked("CDGetDevicePropValue",
                    arguments), call="CDGetDevicePropValue", arguments=arguments)


def device_prop_value(model: ModelName, code: int, data_type: Optional[int] = None) -> PropertyValue:
    """The bare value of a property that has a fixed value per model (a model
    name, or a camdb.Model), decoded as `data_type`, by default the data type of
    the property's description. `code` as for camdb.device_prop_desc.

    Refused: camdb.NotAvailable (which says so when the registry lists the code
    as description only); bytes that do not decode: camdb.BadAnswer.

    >>> camdb.device_prop_value("Fennic K1", camdb.PropertyCode.MODEL_NAME).value
    'Fennic K1'
    >>> camdb.device_prop_value("Fennic K6", camdb.PropertyCode.CAPTURE_ENUM_D00A)
    Traceback (most recent call last):
    camdb.NotAvailable: reading the value of property 0xD00A of 'Fennic K6': not available (96); the registry \
lists it as description only (camdb.device_prop_desc describes it)
    """
    property_code(code)
    try:
        raw = _library.current().device_prop_value(model, code)
    except NotAvailable as refused:
        raise property_refusal(refused, model, code, value=True) from None
    if data_type is None:
        dtype = value_type(model, code)
    elif isinstance(data_type, bool) or not isinstance(data_type, int) or data_type not in _DATA_TYPES:
        shown = f"0x{data_type:04X}" if isinstance(data_type, int) else repr(data_type)
        raise ValueError(f"unsupported data type {shown}")
    else:
        dtype = _DATA_TYPES[data_type]
    try:
        value = decode_prop_value(raw, dtype)
    except BadAnswer as e:
        arguments = (model, code)
        raise e.about(_library.asked("CDGetDevicePropValue", arguments), "CDGetDevicePropValue", arguments) from None
    return PropertyValue(CODE_MEMBERS.get(code & 0xFFFF, code), dtype, value, raw)
