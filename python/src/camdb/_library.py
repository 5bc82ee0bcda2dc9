"""Finding and loading libcamdb.so, and checking that it is the package's version.

The library has no version export, and its nine exports stay as they are, so the
version is read from the loaded file itself: its real file name carries the whole
version (libcamdb.so.6.0.0.9) and its ELF SONAME the major one (libcamdb.so.6).
"""

from __future__ import annotations

import ctypes
import logging
import os
import re
import struct
import threading
from ctypes import POINTER, c_char_p, c_int32, c_uint32, c_void_p
from pathlib import Path
from typing import Any, Callable, Dict, List, Optional, Tuple, Union

from ._arguments import (INT32_MAX, INT32_MIN, UINT32_MAX, ModelName, code_text, integer, mode_text, model_bytes,
                         model_text)
from ._errors import BadAnswer, LibraryError, status_error
from ._version import __version__

log = logging.getLogger("camdb")

ENVIRONMENT = "CAMDB_LIBRARY"
# Where a wheel built by `make python` ships the library.
PACKAGE_DIRECTORY = Path(__file__).resolve().parent / "lib"
SONAME = f"libcamdb.so.{__version__.split('.')[0]}"

_FILE_NAME = re.compile(r"^libcamdb\.so\.(\d+(?:\.\d+)*)$")


# ---- reading the version off the file


def elf_soname(path: str) -> Optional[str]:
    """The DT_SONAME of an ELF shared object, None when it has none."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"\x7fELF" or data[4] not in (1, 2) or data[5] not in (1, 2):
        raise LibraryError(f"{path} is no ELF file")
    order = "<" if data[5] == 1 else ">"
    wide = data[4] == 2
    try:
        if wide:
            phoff, = struct.unpack_from(order + "Q", data, 0x20)
            phentsize, phnum = struct.unpack_from(order + "HH", data, 0x36)
            header, dyn = struct.Struct(order + "IIQQQQ"), struct.Struct(order + "qQ")
        else:
            phoff, = struct.unpack_from(order + "I", data, 0x1C)
            phentsize, phnum = struct.unpack_from(order + "HH", data, 0x2A)
            header, dyn = struct.Struct(order + "IIIIII"), struct.Struct(order + "iI")
        loads, dynamic = [], None
        for i in range(phnum):
            fields = header.unpack_from(data, phoff + i * phentsize)
            if wide:
                p_type, _, p_offset, p_vaddr, _, p_filesz = fields
            else:
                p_type, p_offset, p_vaddr, _, p_filesz, _ = fields
            if p_type == 1:  # PT_LOAD
                loads.append((p_vaddr, p_offset, p_filesz))
            elif p_type == 2:  # PT_DYNAMIC
                dynamic = (p_offset, p_filesz)
        if dynamic is None:
            return None
        strtab, soname = None, None
        for at in range(dynamic[0], dynamic[0] + dynamic[1], dyn.size):
            tag, value = dyn.unpack_from(data, at)
            if tag == 0:  # DT_NULL
                break
            if tag == 5:  # DT_STRTAB
                strtab = value
            elif tag == 14:  # DT_SONAME
                soname = value
        if strtab is None or soname is None:
            return None
        for vaddr, offset, size in loads:
            if vaddr <= strtab < vaddr + size:
                start = strtab - vaddr + offset + soname
                return data[start:data.index(b"\0", start)].decode("latin-1")
    except (struct.error, ValueError) as e:
        raise LibraryError(f"{path}: a malformed ELF file ({e})") from None
    return None


class _DlInfo(ctypes.Structure):
    _fields_ = [("fname", c_char_p), ("fbase", c_void_p), ("sname", c_char_p), ("saddr", c_void_p)]


def _loaded_file(function: Any) -> Optional[str]:
    """The file the loader took a function from."""
    try:
        dladdr = ctypes.CDLL(None).dladdr
    except (OSError, AttributeError):
        return None
    dladdr.argtypes = [c_void_p, POINTER(_DlInfo)]
    info = _DlInfo()
    if not dladdr(ctypes.cast(function, c_void_p), ctypes.byref(info)) or not info.fname:
        return None
    return os.fsdecode(info.fname)


# ---- the loaded library

# The prototypes of the exports, as camdb/camdb.h declares them. The two property
# calls have none: they take the arguments the package has checked and made C
# values itself (bytes, an int of 32 bits, references), which ctypes passes as they
# are; a prototype would convert each again, on both calls of every answer.
_PROTOTYPES: Dict[str, Optional[List[Any]]] = {
    "CDEnumCamModelName": [POINTER(c_uint32), c_void_p],
    "CDGetDevicePropDesc": None,
    "CDGetDevicePropValue": None,
    "RKCamDataRelease": [c_void_p],
    "RKCamDataResetByConnection": [c_void_p, c_uint32, POINTER(c_void_p)],
    "RKCamDataResetByID": [c_uint32, POINTER(c_void_p)],
    "RKCamDataResetByModelName": [c_char_p, POINTER(c_void_p)],
    "RKGetCamData": [c_void_p, c_uint32, POINTER(c_uint32), c_void_p],
    "RKEnumCamModelID": [c_uint32, POINTER(c_uint32)],
}


class Library:
    """The loaded libcamdb.so: its nine exports, and the property calls as bytes.

    `path` is the real path of the file loaded, `version` the version its name
    carries and `origin` how it was found: "explicit" (camdb.load(path)),
    "CAMDB_LIBRARY", "package" (the copy a wheel ships) or "system"."""

    def __init__(self, handle: ctypes.CDLL, path: str, version: str, origin: str) -> None:
        self.handle = handle
        self.path = path
        self.version = version
        self.origin = origin
        self.enum_model_name = self._function("CDEnumCamModelName")
        self.get_device_prop_desc = self._function("CDGetDevicePropDesc")
        self.get_device_prop_value = self._function("CDGetDevicePropValue")
        self.release = self._function("RKCamDataRelease")
        self.reset_by_connection = self._function("RKCamDataResetByConnection")
        self.reset_by_id = self._function("RKCamDataResetByID")
        self.reset_by_model_name = self._function("RKCamDataResetByModelName")
        self.get_cam_data = self._function("RKGetCamData")
        self.enum_cam_model_id = self._function("RKEnumCamModelID")

    # ---- the property calls, bytes in, bytes out

    def device_prop_desc(self, model: ModelName, code: int, mode: Optional[int] = None) -> bytes:
        """The exact bytes CDGetDevicePropDesc writes for a model name and a
        property code (its low 16 bits count). `mode` None passes a null mode
        pointer, which a property may tell from 0. Refused: camdb.NotAvailable.
        camdb.device_prop_desc decodes them."""
        name, number = model_bytes(model), integer(code, "property code", 0, UINT32_MAX)
        mode_ref = None if mode is None else ctypes.byref(c_int32(integer(mode, "mode", INT32_MIN, INT32_MAX)))
        return _fill(self.get_device_prop_desc, name, number, mode_ref, "CDGetDevicePropDesc", (model, code, mode))

    def device_prop_value(self, model: ModelName, code: int) -> bytes:
        """The exact bytes CDGetDevicePropValue writes: the bare value of a
        property that has a fixed value per model. Refused: camdb.NotAvailable.
        camdb.device_prop_value decodes them."""
        name, number = model_bytes(model), integer(code, "property code", 0, UINT32_MAX)
        return _fill(self.get_device_prop_value, name, number, None, "CDGetDevicePropValue", (model, code))

    def _function(self, name: str) -> Callable[..., int]:
        function: Any = getattr(self.handle, name)
        if _PROTOTYPES[name] is not None:
            function.argtypes = _PROTOTYPES[name]
        function.restype = c_int32
        return function  # type: ignore[no-any-return]

    def __repr__(self) -> str:
        return f"<camdb.Library {self.version} {self.path!r} ({self.origin})>"


def asked(call: str, arguments: Tuple[Any, ...]) -> str:
    """A property call in words, with its arguments."""
    if call == "CDGetDevicePropDesc":
        model, code, mode = arguments
        return f"describing property {code_text(code)} of {model_text(model)}{mode_text(mode)}"
    model, code = arguments
    return f"reading the value of property {code_text(code)} of {model_text(model)}"


def _fill(function: Callable[..., int], name: bytes, code: int, mode_ref: Any, call: str,
          arguments: Tuple[Any, ...]) -> bytes:
    """A property call: the size query, then the fill into a buffer of that size."""
    size = c_uint32()
    status = function(name, code, ctypes.byref(size), None, mode_ref)
    if status:
        raise status_error(status, asked(call, arguments), call, arguments)
    buffer = (ctypes.c_char * max(size.value, 1))()  # a real buffer even for no bytes: null is the size query
    written = c_uint32()
    status = function(name, code, ctypes.byref(written), ctypes.byref(buffer), mode_ref)
    if status:
        raise status_error(status, asked(call, arguments), call, arguments)
    if written.value != size.value:
        raise BadAnswer(f"size {size.value} on the size query but {written.value} when filled",
                        asked=asked(call, arguments), call=call, arguments=arguments)
    return buffer.raw[:size.value]


HOW_TO_POINT = (f"Point the package at a library: {ENVIRONMENT}=/path/to/{SONAME}, or "
                f"camdb.load('/path/to/{SONAME}'); a build of the repository makes build/native-release/{SONAME}.")


def _open(path_or_name: str, origin: str, where: str, looked: str = "") -> Library:
    """Loads one file; `where` says in words where it came from, `looked` where
    else the package looked before."""
    try:
        handle = ctypes.CDLL(path_or_name)
    except OSError as e:
        raise LibraryError(f"cannot load libcamdb{where}: {e}. {looked}{HOW_TO_POINT}") from None
    try:
        probe = handle.RKGetCamData
    except AttributeError:
        raise LibraryError(f"{path_or_name}{where} does not export RKGetCamData: it is no libcamdb. "
                           f"{HOW_TO_POINT}") from None
    real = os.path.realpath(_loaded_file(probe) or path_or_name)
    match = _FILE_NAME.match(os.path.basename(real))
    if match is None:
        raise LibraryError(f"{real}{where}: the file name carries no version; "
                           f"libcamdb.so.{__version__} expected")
    version = match.group(1)
    if version != __version__:
        raise LibraryError(f"{real}{where} is libcamdb {version}; this package is {__version__}")
    soname = elf_soname(real)
    if soname != SONAME:
        raise LibraryError(f"{real}{where} has the soname {soname}; {SONAME} expected")
    log.info("camdb: loaded %s (%s, from %s)", real, version, origin)
    return Library(handle, real, version, origin)


def find_and_load(path: Union[str, "os.PathLike[str]", None] = None) -> Library:
    """Loads the library: `path` when given, else $CAMDB_LIBRARY, else the copy
    shipped inside the package, else whatever the system loader finds as
    libcamdb.so.6. A path that is given but does not load is an error, not a
    reason to look further."""
    if path is not None:
        return _open(os.fspath(path), "explicit", f" from {os.fspath(path)}, the path given to camdb.load")
    from_environment = os.environ.get(ENVIRONMENT)
    if from_environment:
        return _open(from_environment, ENVIRONMENT, f" from {ENVIRONMENT}={from_environment}")
    shipped = sorted(PACKAGE_DIRECTORY.glob("libcamdb.so.*"))
    if shipped:
        return _open(str(shipped[-1]), "package", f" from the package ({shipped[-1]})")
    return _open(SONAME, "system", " through the system loader",
                 f"Looked for {ENVIRONMENT} (not set), in the package (no libcamdb.so.* in {PACKAGE_DIRECTORY}), "
                 f"then for {SONAME} through the system loader (LD_LIBRARY_PATH, /etc/ld.so.cache, /lib, /usr/lib). ")


# ---- the library in use

_lock = threading.Lock()
_current: Optional[Library] = None


def load(path: Union[str, "os.PathLike[str]", None] = None) -> Library:
    """Loads libcamdb.so and makes it the library the package's functions call.

    `path` when given, else $CAMDB_LIBRARY, else the copy a wheel ships inside
    the package, else the system loader's libcamdb.so.6. Its version must be the
    package's. Records made before keep the library they came from. Fails with
    camdb.LibraryError, which says where it looked."""
    global _current
    with _lock:
        _current = find_and_load(path)
        return _current


def current() -> Library:
    """The library in use, loaded on first use (see camdb.load)."""
    global _current
    library = _current
    if library is None:
        with _lock:
            if _current is None:
                _current = find_and_load(None)
            library = _current
    return library
