"""The vendor properties: CDGetDevicePropDesc and CDGetDevicePropValue, and the
decoder of their answers, which reads them as camdb/prop_desc.hpp does: the same
checks, refusals at the same offsets, the same messages."""

from __future__ import annotations

import enum
import struct
from ctypes import byref, c_char, c_int32, c_uint32
from typing import Callable, Dict, NamedTuple, Optional, Tuple, Union

from . import _library
from ._errors import BadAnswer, Error, status_error
from ._registry import CODE_MEMBERS, MODES, PropertyCode

TEXT_FIELD_BYTES = 261  # a count byte, then 260 8-bit characters
TEXT_CHARS_BYTES = 260
HEAD_BYTES = 5  # code u16, data type u16, get/set u8


class DataType(enum.IntEnum):
    """The PTP data types the library writes."""

    UINT8 = 0x0002
    UINT16 = 0x0004
    UINT32 = 0x0006
    AUINT32 = 0x4006
    STR = 0xFFFF


class Form(enum.IntEnum):
    """The FormFlag of a dataset; the library writes no range form."""

    NONE = 0x00
    ENUMERATION = 0x02


Value = Union[int, Tuple[int, ...], str]
"""A property value: a number (UINT8, UINT16, UINT32), the elements of an AUINT32,
or the text of a STR."""


class PropertyDescription(NamedTuple):
    """A decoded DevicePropDesc dataset; `raw` holds the exact bytes of the answer."""

    code: int  # a PropertyCode when the registry knows it
    data_type: DataType
    settable: bool  # get/set 0x01; get only 0x00
    default: Value  # FactoryDefaultValue
    current: Value  # CurrentValue
    form: Form
    enumeration: Tuple[Value, ...]  # the allowed values; empty without that form
    dataset_bytes: int  # the dataset proper
    trailing_zeros: int  # zero bytes after it that the answer's size counts
    raw: bytes


class PropertyValue(NamedTuple):
    """A decoded bare value; `raw` holds the exact bytes of the answer."""

    code: int
    data_type: DataType
    value: Value
    raw: bytes


# ---- the decoder

_DATA_TYPES: Dict[int, DataType] = {t.value: t for t in DataType}
_WIDTHS = {DataType.UINT8: 1, DataType.UINT16: 2, DataType.UINT32: 4}
_FORMS = {f.value: f for f in Form}
_HEAD = struct.Struct("<HHB").unpack_from
_U32 = struct.Struct("<I").unpack_from
_tuple_new = tuple.__new__
_arrays: Dict[Tuple[str, int], Callable[..., Tuple[int, ...]]] = {}


def _unpacker(letter: str, count: int) -> Callable[..., Tuple[int, ...]]:
    unpack = _arrays.get((letter, count))
    if unpack is None:
        unpack = _arrays[letter, count] = struct.Struct(f"<{count}{letter}").unpack_from
    return unpack


def _truncated(what: str, at: int, more: str = "") -> BadAnswer:
    return BadAnswer(f"truncated dataset: {what} at offset {at}{more}", offset=at)


def _inconsistent(what: str, at: int, more: str) -> BadAnswer:
    return BadAnswer(f"inconsistent dataset: {what} at offset {at}{more}", offset=at)


def _read(raw: bytes, at: int, data_type: int, what: str) -> Tuple[Value, int]:
    """One value of a known data type at `at`, and the offset after it."""
    size = len(raw)
    if data_type == 0x0002:
        if at >= size:
            raise _truncated(what, at)
        return raw[at], at + 1
    if data_type == 0x0004:
        if at + 2 > size:
            raise _truncated(what, at)
        return raw[at] | raw[at + 1] << 8, at + 2
    if data_type == 0x0006:
        if at + 4 > size:
            raise _truncated(what, at)
        return _U32(raw, at)[0], at + 4
    if data_type == 0x4006:
        if at + 4 > size:
            raise _truncated(what, at)
        count = _U32(raw, at)[0]
        remaining = size - at - 4
        if count > remaining // 4:
            raise _truncated(what, at, f" counts {count} elements, {remaining} bytes remain")
        return _unpacker("I", count)(raw, at + 4), at + 4 + 4 * count
    # STR: a counted name field of fixed width
    if at + TEXT_FIELD_BYTES > size:
        raise _truncated(what, at)
    count = raw[at]
    chars = raw[at + 1:at + TEXT_FIELD_BYTES]
    if count == 0:
        raise _inconsistent(what, at, " has the count 0 (a name counts its terminating zero)")
    length = chars.find(0)
    if length < 0:
        length = TEXT_CHARS_BYTES
    if length + 1 != count:
        raise _inconsistent(what, at, f" counts {count} but holds {length} characters and a zero")
    if chars.count(0, count) != TEXT_CHARS_BYTES - count:
        raise _inconsistent(what, at, " has bytes after its name")
    return chars[:length].decode("latin-1"), at + TEXT_FIELD_BYTES


def _read_values(raw: bytes, at: int, data_type: int, count: int) -> Tuple[Tuple[Value, ...], int]:
    width = _WIDTHS.get(data_type)  # type: ignore[call-overload]
    if width is not None:
        end = at + width * count
        if end > len(raw):
            failed = (len(raw) - at) // width
            raise _truncated(f"enumeration value {failed + 1} of {count}", at + failed * width)
        if width == 1:
            return tuple(raw[at:end]), end
        return _unpacker("H" if width == 2 else "I", count)(raw, at), end
    values = []
    for i in range(count):
        value, at = _read(raw, at, data_type, f"enumeration value {i + 1} of {count}")
        values.append(value)
    return tuple(values), at


# ---- the readers of the common answers
#
# A reader per data type the library writes reads the well-formed datasets of that
# type in few steps: one struct read for the head, one for a list of values, a zero
# run compared in one go. Whatever it does not accept it hands to the step-by-step
# reader, which gives every refusal; so a reader accepts only what that one
# accepts, and reads it the same way. A reader takes the code asked about already
# cut to 16 bits, or any code that must equal the dataset's as it is; a code that
# does not goes to the step-by-step reader, which compares its low 16 bits. Every
# reader is made once, here.

_desc = PropertyDescription
_new = _tuple_new
_MEMBERS = CODE_MEMBERS
_NO_FORM, _ENUMERATION = Form.NONE, Form.ENUMERATION
_EMPTY: Tuple[Value, ...] = ()
_COMPILED_COUNTS = 64  # element counts with a reader made here; longer lists are read step by step
_VALUES = {letter: [struct.Struct(f"<{n}{letter}").unpack_from for n in range(_COMPILED_COUNTS)]
           for letter in "BHI"}
_U32S = _VALUES["I"]
_StructError = struct.error
_HEAD_COUNT = struct.Struct("<H2xBI").unpack_from  # code, get/set and the default's element count
# A STR dataset: the head, two counted name fields, the FormFlag. A field is its
# count byte n, the name (n - 1 non-zero characters), then zeros to the field's end
# (the name's terminating zero among them). By count byte, a reader of each field
# and the zeros it must end with: the first field's reader takes the head too and
# the second's count byte, the second's runs on over the FormFlag (no form). The
# count 0 is read as 1, but has no zeros that a fill could equal.
_SECOND = HEAD_BYTES + TEXT_FIELD_BYTES  # where the second field starts
_STR_BYTES = _SECOND + TEXT_FIELD_BYTES + 1
_FIRST_FIELDS = [struct.Struct(f"<H2xBx{max(n, 1) - 1}s{TEXT_FIELD_BYTES - max(n, 1)}sB").unpack_from
                 for n in range(256)]  # code, get/set, the name, its fill, the second count byte
_SECOND_FIELDS = [struct.Struct(f"<{max(n, 1) - 1}s{TEXT_FIELD_BYTES + 1 - max(n, 1)}s").unpack_from
                  for n in range(256)]  # the name, its fill and the FormFlag
_BOTH_FIELDS = [struct.Struct(f"<H2xBx{max(n, 1) - 1}s{TEXT_FIELD_BYTES - max(n, 1)}sB"
                              f"{max(n, 1) - 1}s{TEXT_FIELD_BYTES + 1 - max(n, 1)}s").unpack_from
                for n in range(256)]  # both, the second as long as the first
_FIRST_ZEROS = [None] + [bytes(TEXT_FIELD_BYTES - n) for n in range(1, 256)]
_SECOND_ZEROS = [None] + [bytes(TEXT_FIELD_BYTES + 1 - n) for n in range(1, 256)]


def _scalar_reader(dtype: DataType, letter: str) -> Callable[[bytes, Optional[int]], PropertyDescription]:
    width = struct.calcsize(letter)
    head = struct.Struct(f"<H2xB{letter}{letter}B").unpack_from  # up to the FormFlag
    head_count = struct.Struct(f"<H2xB{letter}{letter}BH").unpack_from  # and NumberOfValues
    at = HEAD_BYTES + 2 * width + 1  # after the FormFlag
    first = at + 2  # the first enumeration value
    values = _VALUES[letter]
    longest = first + width * (_COMPILED_COUNTS - 1)

    def read(raw: bytes, code: Optional[int]) -> PropertyDescription:
        size = len(raw)
        if first <= size <= longest:
            property_code, access, default, current, form, count = head_count(raw, 0)
        elif at <= size < first:
            property_code, access, default, current, form = head(raw, 0)
            if form:  # no room for NumberOfValues
                return _decode_stepwise(raw, code)
        else:
            return _decode_stepwise(raw, code)
        if access < 2 and (code is None or property_code == code):
            try:
                member = _MEMBERS[property_code]
            except KeyError:
                member = property_code
            if form == 2:
                end = first + width * count
                if end == size or (end < size and raw.count(0, end) == size - end):
                    return _new(_desc, (member, dtype, access == 1, default, current, _ENUMERATION,
                                        values[count](raw, first), end, size - end, raw))
            elif form == 0 and (at == size or raw.count(0, at) == size - at):
                return _new(_desc, (member, dtype, access == 1, default, current, _NO_FORM, _EMPTY, at, size - at,
                                    raw))
        return _decode_stepwise(raw, code)

    return read


def _read_auint32(raw: bytes, code: Optional[int], _dtype: DataType = DataType.AUINT32) -> PropertyDescription:
    try:  # the struct readers refuse a short answer, the reader lists a count beyond them
        property_code, access, count = _HEAD_COUNT(raw, 0)
        default = _U32S[count](raw, 9)
        end = 13 + 4 * count  # the current value's elements
        second = _U32(raw, end - 4)[0]
        current = _U32S[second](raw, end)
    except (_StructError, IndexError):
        return _decode_stepwise(raw, code)
    end += 4 * second  # the FormFlag
    size = len(raw)
    if end < size and raw[end] == 0 and access < 2 and (code is None or property_code == code):
        end += 1
        if end == size or raw.count(0, end) == size - end:
            try:
                member = _MEMBERS[property_code]
            except KeyError:
                member = property_code
            return _new(_desc, (member, _dtype, access == 1, default, current, _NO_FORM, _EMPTY, end, size - end, raw))
    return _decode_stepwise(raw, code)


def _read_str(raw: bytes, code: Optional[int], _dtype: DataType = DataType.STR) -> PropertyDescription:
    if len(raw) == _STR_BYTES:  # nothing after the dataset, as the library writes them
        count = raw[HEAD_BYTES]
        # Both names as long as the first (so in every STR answer the library gives), in one read.
        property_code, access, default, fill, second, current, rest = _BOTH_FIELDS[count](raw, 0)
        if second == count and fill == _FIRST_ZEROS[count] and rest == _SECOND_ZEROS[count] and \
                0 not in default and 0 not in current and access < 2 and (code is None or property_code == code):
            try:
                member = _MEMBERS[property_code]
            except KeyError:
                member = property_code
            return _new(_desc, (member, _dtype, access == 1, default.decode("latin-1"), current.decode("latin-1"),
                                _NO_FORM, _EMPTY, _STR_BYTES, 0, raw))
    return _read_str_fields(raw, code)


def _read_str_fields(raw: bytes, code: Optional[int], _dtype: DataType = DataType.STR) -> PropertyDescription:
    """A STR answer field by field, each by its own count byte, and zeros after it."""
    size = len(raw)
    if size >= _STR_BYTES:
        count = raw[HEAD_BYTES]
        property_code, access, default, fill, second = _FIRST_FIELDS[count](raw, 0)
        current, rest = _SECOND_FIELDS[second](raw, _SECOND + 1)
        if fill == _FIRST_ZEROS[count] and rest == _SECOND_ZEROS[second] and 0 not in default and \
                0 not in current and access < 2 and (code is None or property_code == code) and \
                (size == _STR_BYTES or raw.count(0, _STR_BYTES) == size - _STR_BYTES):
            try:
                member = _MEMBERS[property_code]
            except KeyError:
                member = property_code
            return _new(_desc, (member, _dtype, access == 1, default.decode("latin-1"), current.decode("latin-1"),
                                _NO_FORM, _EMPTY, _STR_BYTES, size - _STR_BYTES, raw))
    return _decode_stepwise(raw, code)


def _read_other(raw: bytes, code: Optional[int]) -> PropertyDescription:
    return _decode_stepwise(raw, code)


# By the data type's high byte, then its low byte; the high bytes of no type the
# library writes share one row.
_READERS = [[_read_other] * 256] * 256
_READERS[0x00], _READERS[0x40], _READERS[0xFF] = [_read_other] * 256, [_read_other] * 256, [_read_other] * 256
_READERS[0x00][0x02] = _scalar_reader(DataType.UINT8, "B")
_READERS[0x00][0x04] = _scalar_reader(DataType.UINT16, "H")
_READERS[0x00][0x06] = _scalar_reader(DataType.UINT32, "I")
_READERS[0x40][0x06] = _read_auint32
_READERS[0xFF][0xFF] = _read_str
_CODE_CLASSES = frozenset((int, PropertyCode))  # the codes the readers compare as they are, once cut


def decode_prop_desc(data: Union[bytes, bytearray, memoryview], code: Optional[int] = None) -> PropertyDescription:
    """Decodes a DevicePropDesc answer.

    Refuses with camdb.BadAnswer (naming the offset) a dataset that ends early, a
    data type or form the library never writes, a get/set byte other than 0 or 1,
    a malformed counted name and non-zero bytes after the dataset. Given the code
    asked about, it also refuses an answer about another code and an answer whose
    bytes are all zero (a dataset starts with its non-zero code)."""
    raw = data if data.__class__ is bytes else bytes(data)
    if code is not None:
        if code.__class__ not in _CODE_CLASSES:
            return _decode_stepwise(raw, code)
        code &= 0xFFFF
    try:
        read = _READERS[raw[3]][raw[2]]
    except IndexError:  # shorter than the data type's end
        return _decode_stepwise(raw, code)
    return read(raw, code)


def _decode_stepwise(raw: bytes, code: Optional[int]) -> PropertyDescription:
    size = len(raw)
    if code is not None and size and raw.count(0) == size:
        raise BadAnswer(f"the library reported {size} bytes for 0x{code & 0xFFFF:04X} but wrote none of them "
                        "(at offset 0)", offset=0)
    if size < HEAD_BYTES:
        raise _truncated("the dataset head", 0)
    property_code, data_type, access = _HEAD(raw, 0)
    dtype = _DATA_TYPES.get(data_type)
    if dtype is None:
        raise BadAnswer(f"unsupported data type 0x{data_type:04X} at offset 2", offset=2)
    if access > 1:
        raise BadAnswer(f"inconsistent dataset: get/set byte 0x{access:02X} at offset 4", offset=4)
    default, at = _read(raw, HEAD_BYTES, data_type, "FactoryDefaultValue")
    current, at = _read(raw, at, data_type, "CurrentValue")
    if at >= size:
        raise _truncated("FormFlag", at)
    form = raw[at]
    at += 1
    enumeration: Tuple[Value, ...] = ()
    if form == 0x02:
        if at + 2 > size:
            raise _truncated("NumberOfValues", at)
        count = raw[at] | raw[at + 1] << 8
        enumeration, at = _read_values(raw, at + 2, data_type, count)
    elif form != 0x00:
        raise BadAnswer(f"unsupported form flag 0x{form:02X} at offset {at - 1}", offset=at - 1)
    trailing = size - at
    if trailing and raw.count(0, at) != trailing:
        rest = raw[at:]
        first = at + len(rest) - len(rest.lstrip(b"\0"))
        raise BadAnswer(f"inconsistent dataset: byte {first} after the dataset is not zero", offset=first)
    if code is not None and property_code != code & 0xFFFF:
        raise BadAnswer(f"the dataset describes 0x{property_code:04X}, not 0x{code & 0xFFFF:04X} (at offset 0)",
                        offset=0)
    return _tuple_new(PropertyDescription, (CODE_MEMBERS.get(property_code, property_code), dtype, access == 1,
                                            default, current, _FORMS[form], enumeration, at, trailing, raw))


def _type_text(data_type: object) -> str:
    return f"0x{data_type:04X}" if isinstance(data_type, int) else repr(data_type)


def decode_prop_value(data: Union[bytes, bytearray, memoryview], data_type: int) -> Value:
    """Decodes a bare value as `data_type`, the data type its description gives;
    every byte must belong to the value. An unknown data type is a ValueError."""
    if data_type not in _DATA_TYPES:
        raise ValueError(f"unsupported data type {_type_text(data_type)}")
    raw = data if type(data) is bytes else bytes(data)
    value, at = _read(raw, 0, data_type, "the value")
    if at != len(raw):
        raise BadAnswer(f"inconsistent value: {len(raw) - at} bytes after the {_DATA_TYPES[data_type].name} value "
                        f"at offset {at}", offset=at)
    return value


# ---- arguments

_UINT32_MAX = 0xFFFFFFFF


def model_bytes(model: Union[str, bytes], what: str = "model") -> bytes:
    """A model name as the library reads it: 8-bit text without a zero byte."""
    if isinstance(model, str):
        try:
            name = model.encode("latin-1")
        except UnicodeEncodeError:
            raise ValueError(f"the {what} {model!r} holds a character beyond 8 bits") from None
    elif isinstance(model, bytes):
        name = model
    else:
        raise TypeError(f"the {what} must be str or bytes, not {type(model).__name__}")
    if b"\0" in name:
        raise ValueError(f"the {what} {model!r} holds a zero byte")
    return name


def integer(value: object, what: str, low: int, high: int) -> int:
    """An int argument (no bool, no float) within [low, high]."""
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError(f"the {what} must be an int, not {type(value).__name__}")
    if not low <= value <= high:
        raise ValueError(f"the {what} {value} is outside {low}..{high}")
    return int(value)


# ---- the calls

_LIMIT = 1 << 14  # entries of the per-library call caches; more are asked afresh every time
# The call caches are keyed by int or PropertyCode codes and int or None modes;
# other arguments (a float equal to a cached int, say) take the checked path.

# Bound to the library in use (see _bind); until then every call takes the first path.
_desc_calls: Dict[tuple, list] = {}
_value_calls: Dict[tuple, list] = {}


def _ask(function: Callable[..., int], call: str, name: bytes, code: int, mode_ref: object,
         arguments: tuple) -> Tuple[bytes, tuple]:
    """A size query, then the fill: the bytes, and the call that fills them again.

    The code goes as a plain int (ctypes passes it as a C int, the same 32 bits as
    the uint32_t) and the buffer by reference: ctypes passes both as they are,
    where a c_uint32 or an array is turned into a new C argument on every call."""
    size = c_uint32()
    status = function(name, code, byref(size), None, mode_ref)
    if status:
        raise status_error(status, call, arguments)
    buffer = (c_char * max(size.value, 1))()  # a real buffer even for no bytes: null is the size query
    written = c_uint32(size.value)
    prepared = (name, code, byref(written), byref(buffer), mode_ref)
    status = function(*prepared)
    if status:
        raise status_error(status, call, arguments)
    if written.value != size.value:
        raise BadAnswer(f"size {size.value} on the size query but {written.value} when filled",
                        call=call, arguments=arguments)
    return buffer.raw[:size.value], (function, prepared, buffer) if size.value else ()


def _desc_first(model: Union[str, bytes], code: int, mode: Optional[int]) -> bytes:
    library = _library.current()
    name = model_bytes(model)
    ccode = integer(code, "property code", 0, _UINT32_MAX)
    mode_ref = None if mode is None else byref(c_int32(integer(mode, "mode", -(1 << 31), (1 << 31) - 1)))
    raw, again = _ask(library.get_device_prop_desc, "CDGetDevicePropDesc", name, ccode, mode_ref,
                      (model, code, mode))
    if again and len(library.desc_calls) < _LIMIT:
        library.desc_calls[model, code, mode] = [*again, None]  # and the last reading, once read
    return raw


def device_prop_desc_raw(model: Union[str, bytes], code: int, mode: Optional[int] = None) -> bytes:
    """The exact bytes of CDGetDevicePropDesc for a model name and a property code.

    `mode` None passes a null mode pointer, which a property may tell from 0.
    Refused: camdb.NotAvailable."""
    try:
        function, arguments, buffer, _ = _desc_calls[model, code, mode]
    except (KeyError, TypeError):
        return _desc_first(model, code, mode)
    if (code.__class__ is int or code.__class__ is PropertyCode) and (mode is None or mode.__class__ is int) and \
            not function(*arguments):
        return buffer.raw
    return _desc_first(model, code, mode)  # checks the arguments, asks again and raises what it is told


def device_prop_desc(model: Union[str, bytes], code: int, mode: Optional[int] = None) -> PropertyDescription:
    """The DevicePropDesc of a property for a model name, decoded; `.raw` holds the
    exact bytes. `mode` None passes a null mode pointer. Every call asks the
    library; when it writes the bytes of the last call, that call's (immutable)
    description is returned.

    Refused: camdb.NotAvailable; bytes that do not decode: camdb.BadAnswer."""
    try:
        call = _desc_calls[model, code, mode]
        function, arguments, buffer, last = call
    except (KeyError, TypeError):
        return _decoded(_desc_first(model, code, mode), model, code, mode)
    if (code.__class__ is int or code.__class__ is PropertyCode) and (mode is None or mode.__class__ is int) and \
            not function(*arguments):
        raw = buffer.raw
        # The reading is a function of the bytes alone (the code asked is the key's),
        # and it is immutable: when the library wrote what it wrote on the last call,
        # that call's reading is this one.
        if last is not None and last.raw == raw:
            return last
        # Read as decode_prop_desc reads, but with the code as it is (a wider one is
        # left to the step-by-step reader).
        try:
            try:
                read = _READERS[raw[3]][raw[2]]
            except IndexError:
                description = _decode_stepwise(raw, code)
            else:
                description = read(raw, code)
        except BadAnswer as e:
            e.call, e.arguments = "CDGetDevicePropDesc", (model, code, mode)
            raise
        call[3] = description
        return description
    return _decoded(_desc_first(model, code, mode), model, code, mode)


def _decoded(raw: bytes, model: Union[str, bytes], code: int, mode: Optional[int]) -> PropertyDescription:
    try:
        return decode_prop_desc(raw, code)
    except BadAnswer as e:
        e.call, e.arguments = "CDGetDevicePropDesc", (model, code, mode)
        raise


def _value_first(model: Union[str, bytes], code: int) -> bytes:
    library = _library.current()
    name = model_bytes(model)
    ccode = integer(code, "property code", 0, _UINT32_MAX)
    raw, again = _ask(library.get_device_prop_value, "CDGetDevicePropValue", name, ccode, None, (model, code))
    if again and len(library.value_calls) < _LIMIT:
        library.value_calls[model, code] = [*again, None]  # and the last reading, once read
    return raw


def device_prop_value_raw(model: Union[str, bytes], code: int) -> bytes:
    """The exact bytes of CDGetDevicePropValue: the bare value of a property that
    has a fixed value per model. Refused: camdb.NotAvailable."""
    try:
        function, arguments, buffer, _ = _value_calls[model, code]
    except (KeyError, TypeError):
        return _value_first(model, code)
    if (code.__class__ is int or code.__class__ is PropertyCode) and not function(*arguments):
        return buffer.raw
    return _value_first(model, code)


def value_type(model: Union[str, bytes], code: int) -> DataType:
    """The data type of a property's value: that of its description in the first
    mode (of camdb.MODES) that gives one."""
    library = _library.current()
    key = (model, code)
    known = library.value_types.get(key)
    if known is not None:
        return _DATA_TYPES[known]
    for mode in MODES:
        try:
            data_type = device_prop_desc(model, code, mode).data_type
        except Error:
            continue
        if len(library.value_types) < _LIMIT:
            library.value_types[key] = data_type
        return data_type
    raise BadAnswer("no description gives the value's data type", call="CDGetDevicePropValue",
                    arguments=(model, code))


def device_prop_value(model: Union[str, bytes], code: int, data_type: Optional[int] = None) -> PropertyValue:
    """The bare value of a property, decoded as `data_type`, by default the data
    type of the property's description. Every call asks the library; by default,
    when it writes the bytes of the last call, that call's (immutable) value is
    returned. Refused: camdb.NotAvailable."""
    if data_type is None:
        try:
            call = _value_calls[model, code]
            function, arguments, buffer, last = call
        except (KeyError, TypeError):
            pass
        else:
            if (code.__class__ is int or code.__class__ is PropertyCode) and not function(*arguments):
                raw = buffer.raw
                # As for a description: the same bytes, read as the same data type
                # (the description's, which is constant), give the same reading.
                if last is not None and last.raw == raw:
                    return last
                call[3] = value = _value_reading(raw, model, code, None)
                return value
            # checks the arguments, asks again and raises what it is told
            return _value_reading(_value_first(model, code), model, code, None)
    return _value_reading(device_prop_value_raw(model, code), model, code, data_type)


def _value_reading(raw: bytes, model: Union[str, bytes], code: int, data_type: Optional[int]) -> PropertyValue:
    dtype = value_type(model, code) if data_type is None else _DATA_TYPES.get(data_type)  # type: ignore[arg-type]
    if dtype is None:
        raise ValueError(f"unsupported data type {_type_text(data_type)}")
    try:
        value = decode_prop_value(raw, dtype)
    except BadAnswer as e:
        e.call, e.arguments = "CDGetDevicePropValue", (model, code)
        raise
    return PropertyValue(CODE_MEMBERS.get(code & 0xFFFF, code), dtype, value, raw)


def _bind(library: _library.Library) -> None:
    global _desc_calls, _value_calls
    _desc_calls, _value_calls = library.desc_calls, library.value_calls


_library.on_load(_bind)

__all__ = ["DataType", "Form", "PropertyCode", "PropertyDescription", "PropertyValue", "Value",
           "decode_prop_desc", "decode_prop_value", "device_prop_desc", "device_prop_desc_raw",
           "device_prop_value", "device_prop_value_raw"]

