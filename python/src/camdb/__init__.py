"""camdb: the camera-model database, from Python.

Every answer comes from libcamdb.so, called through ctypes; the package keeps
nothing between calls.

Models
    models()             the catalogue's models (Model: id, name, aliases, image sizes)
    find(text)           the model a name, alias, combined name or ID finds,
                         else NotAvailable with "did you mean" suggestions
    names()              the model-name list; model_ids() the catalogue's IDs
                         (ModelId: an int that shows as hex, 0x7033304B)

Records
    record(name_or_id)   a Record (use it with `with`): every item as an attribute
    record_from_connection(camera, connection)
                         a Record from a camera written in Python (Camera)

Vendor properties
    device_prop_desc(model, code, mode=None)   a PropertyDescription
    device_prop_value(model, code)             a PropertyValue
    PropertyCode, PROPERTIES, MODES            the codes, their labels and modes
    decode_prop_desc(bytes), decode_prop_value(bytes, data_type)
    library().device_prop_desc(...)            the exact bytes, undecoded

Cameras in Python
    Camera, Query, Request, DeviceInfo, ImageFormat, SizeEstimates,
    descriptor_block(), version_answer()

Errors
    Error, the base: NotAvailable (status 96), NoMoreItems (99), HostError (a
    camera's status), BadAnswer (bytes that do not decode), LibraryError. Each
    message says what was asked, in words; `status`, `call` and `arguments`
    are attributes. Misuse raises TypeError or ValueError.

The library is loaded on first use: from the path given to load(), else
$CAMDB_LIBRARY, else the copy a wheel ships in the package, else the system
loader's libcamdb.so.6; its version must be the package's.

    >>> import camdb
    >>> k6 = camdb.find("Fennic K6")
    >>> k6.describe(camdb.PropertyCode.CAPTURE_ENUM_D00A, mode=4).enumeration
    (0, 2, 6)
    >>> with camdb.record("Fennic K1") as r:
    ...     r.image_sizes
    [ImageSize(label='Large', width=1024, height=768), ImageSize(label='Small', width=512, height=384)]
"""

from __future__ import annotations

import warnings
from typing import Any, Optional

from ._arguments import ModelName
from ._errors import (STATUS_NO_MORE_ITEMS, STATUS_NOT_AVAILABLE, STATUS_OK, BadAnswer, Error, HostError,
                      LibraryError, NoMoreItems, NotAvailable, StatusError)
from ._library import Library, current as library, load
from ._models import Model, ModelProperty, find, models, record
from ._props import (DataType, Form, PropertyDescription, PropertyValue, Value, decode_prop_desc, decode_prop_value,
                     device_prop_desc, device_prop_value)
from ._records import ImageSize, ModelId, Record, SizeEstimate, ThumbnailArea, ThumbnailSize, model_ids, names
from ._registry import MODES, PROPERTIES, Answers, Property, PropertyCode
from ._version import __version__
from .camera import (CAMERA_EXCEPTION_STATUS, VERSION_WITH_CAPABILITY_COUNT, Camera, DeviceInfo, ImageFormat,
                     ImageFormatWarning, Query, Request, SizeEstimates, descriptor_block, record_from_connection,
                     version_answer)


def _desc_raw(model: ModelName, code: int, mode: Optional[int] = None) -> bytes:
    warnings.warn("camdb.device_prop_desc_raw is deprecated: use camdb.device_prop_desc(...).raw, or "
                  "camdb.library().device_prop_desc(...) for bytes that may not decode", DeprecationWarning, 2)
    return library().device_prop_desc(model, code, mode)


def _value_raw(model: ModelName, code: int) -> bytes:
    warnings.warn("camdb.device_prop_value_raw is deprecated: use camdb.device_prop_value(...).raw, or "
                  "camdb.library().device_prop_value(...) for bytes that may not decode", DeprecationWarning, 2)
    return library().device_prop_value(model, code)


# The names of the first edition, kept working for a while; each warns.
_DEPRECATED = {"device_prop_desc_raw": _desc_raw, "device_prop_value_raw": _value_raw}


def __getattr__(name: str) -> Any:
    # library_path loads the library when it is asked for.
    if name == "library_path":
        return library().path
    if name in _DEPRECATED:
        return _DEPRECATED[name]
    raise AttributeError(f"module 'camdb' has no attribute {name!r}")


# The public classes are camdb's, in reprs, tracebacks and help(camdb), whichever module defines them.
for _class in (Answers, BadAnswer, Camera, DataType, DeviceInfo, Error, Form, HostError, ImageFormat,
               ImageFormatWarning, ImageSize, Library, LibraryError, Model, ModelId, ModelProperty, NoMoreItems,
               NotAvailable, Property, PropertyCode, PropertyDescription, PropertyValue, Query, Record, Request,
               SizeEstimate, SizeEstimates, StatusError, ThumbnailArea, ThumbnailSize, *PropertyCode.__bases__[:1]):
    _class.__module__ = __name__

__all__ = [
    "Answers", "BadAnswer", "CAMERA_EXCEPTION_STATUS", "Camera", "DataType", "DeviceInfo", "Error", "Form",
    "HostError", "ImageFormat", "ImageFormatWarning", "ImageSize", "Library", "LibraryError", "MODES", "Model", "ModelId", "ModelProperty",
    "NoMoreItems", "NotAvailable", "PROPERTIES", "Property", "PropertyCode", "PropertyDescription", "PropertyValue",
    "Query", "Record", "Request", "STATUS_NOT_AVAILABLE", "STATUS_NO_MORE_ITEMS", "STATUS_OK", "SizeEstimate",
    "SizeEstimates", "StatusError", "ThumbnailArea", "ThumbnailSize", "VERSION_WITH_CAPABILITY_COUNT", "Value",
    "__version__", "decode_prop_desc", "decode_prop_value", "descriptor_block", "device_prop_desc",
    "device_prop_value", "find", "library", "load", "model_ids", "models", "names", "record",
    "record_from_connection", "version_answer",
]
