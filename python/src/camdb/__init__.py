"""camdb: the camera-model database, from Python.

Calls libcamdb.so through ctypes. The library is loaded on first use: from the
path given to camdb.load(), else $CAMDB_LIBRARY, else the copy shipped in the
package, else the system loader's libcamdb.so.6; its version must be the
package's. camdb.library_path names the file loaded.

    >>> import camdb
    >>> with camdb.record("Fennic K1") as r:
    ...     r.image_sizes
    [ImageSize(label='Large', width=1024, height=768), ImageSize(label='Small', width=512, height=384)]
    >>> camdb.device_prop_desc("Fennic K6", camdb.PropertyCode.CAPTURE_ENUM_D00A, mode=4).enumeration
    (0, 2, 6)
    >>> camdb.PropertyCode.CODE_D00A.label, camdb.PropertyCode.CODE_D00A.modes
    ('Capture enum D00A', (4,))

Failures raise camdb.Error: NotAvailable, NoMoreItems, HostError (a status of a
camera), BadAnswer (bytes that do not decode) or LibraryError. Misuse raises
TypeError or ValueError.
"""

from __future__ import annotations

from typing import Any

from ._errors import (STATUS_NO_MORE_ITEMS, STATUS_NOT_AVAILABLE, STATUS_OK, BadAnswer, Error, HostError,
                      LibraryError, NoMoreItems, NotAvailable, StatusError)
from ._library import Library, current as library, load
from ._props import (DataType, Form, PropertyDescription, PropertyValue, Value, decode_prop_desc, decode_prop_value,
                     device_prop_desc, device_prop_desc_raw, device_prop_value, device_prop_value_raw)
from ._records import ImageSize, Record, SizeEstimate, ThumbnailArea, ThumbnailSize, models, names, record
from ._registry import MODES, PROPERTIES, Answers, Property, PropertyCode
from ._version import __version__
from .camera import CAMERA_EXCEPTION_STATUS, Camera, record_from_connection


def __getattr__(name: str) -> Any:
    # library_path loads the library when it is asked for.
    if name == "library_path":
        return library().path
    raise AttributeError(f"module 'camdb' has no attribute {name!r}")


__all__ = [
    "Answers", "BadAnswer", "CAMERA_EXCEPTION_STATUS", "Camera", "DataType", "Error", "Form", "HostError", "ImageSize",
    "Library", "LibraryError", "MODES", "NoMoreItems", "NotAvailable", "PROPERTIES", "Property", "PropertyCode",
    "PropertyDescription",
    "PropertyValue", "Record", "STATUS_NOT_AVAILABLE", "STATUS_NO_MORE_ITEMS", "STATUS_OK", "SizeEstimate",
    "StatusError", "ThumbnailArea", "ThumbnailSize", "Value", "__version__", "decode_prop_desc",
    "decode_prop_value", "device_prop_desc", "device_prop_desc_raw", "device_prop_value", "device_prop_value_raw",
    "library", "library_path", "load", "models", "names", "record", "record_from_connection",
]
