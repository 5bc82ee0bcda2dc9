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
from typing import Callable, Dict, Optional, Tuple, Union

from ._errors import LibraryError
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


def _loaded_file(function: Callable[..., int]) -> Optional[str]:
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


class Library:
    """The loaded libcamdb.so, its exports typed once.

    `path` is the real path of the file loaded, `version` the version its name
    carries and `origin` how it was found: "explicit", "CAMDB_LIBRARY", "package"
    or "system"."""

    def __init__(self, handle: ctypes.CDLL, path: str, version: str, origin: str) -> None:
        self.handle = handle
        self.path = path
        self.version = version
        self.origin = origin
        # Typed for the calls whose arguments the package does not prepare itself.
        self.enum_model_name = self._function("CDEnumCamModelName", [POINTER(c_uint32), c_void_p])
        self.release = self._function("RKCamDataRelease", [c_void_p])
        self.reset_by_connection = self._function("RKCamDataResetByConnection",
                                                  [c_void_p, c_uint32, POINTER(c_void_p)])
        self.reset_by_id = self._function("RKCamDataResetByID", [c_uint32, POINTER(c_void_p)])
        self.reset_by_model_name = self._function("RKCamDataResetByModelName", [c_char_p, POINTER(c_void_p)])
        self.get_cam_data = self._function("RKGetCamData", [c_void_p, c_uint32, POINTER(c_uint32), c_void_p])
        self.enum_cam_model_id = self._function("RKEnumCamModelID", [c_uint32, POINTER(c_uint32)])
        # The property calls are the hot path. They take arguments the package has
        # already made into C values (argtypes would convert each anew), and they
        # hold the GIL: they are short table look-ups, and holding it lets one
        # buffer per answer serve every thread (see _props).
        python_api = ctypes.PyDLL(path)
        self.get_device_prop_desc = self._function("CDGetDevicePropDesc", None, python_api)
        self.get_device_prop_value = self._function("CDGetDevicePropValue", None, python_api)
        # Per (model, code, mode) and per (model, code): the prepared fill (function,
        # C arguments, buffer) and the description or value last read from its
        # bytes. The tables are constant, so the size once asked holds for the
        # library's life.
        self.desc_calls: Dict[Tuple[object, object, object], list] = {}
        self.value_calls: Dict[Tuple[object, object], list] = {}
        self.value_types: Dict[Tuple[object, object], int] = {}

    def _function(self, name: str, argtypes: Optional[list],
                  handle: Optional[ctypes.CDLL] = None) -> Callable[..., int]:
        function = getattr(handle or self.handle, name)
        if argtypes is not None:
            function.argtypes = argtypes
        function.restype = c_int32
        return function  # type: ignore[no-any-return]

    def __repr__(self) -> str:
        return f"<camdb.Library {self.version} {self.path!r} ({self.origin})>"


def _open(path_or_name: str, origin: str) -> Library:
    try:
        handle = ctypes.CDLL(path_or_name)
    except OSError as e:
        raise LibraryError(f"cannot load libcamdb ({origin}): {e}") from None
    try:
        probe = handle.RKGetCamData
    except AttributeError:
        raise LibraryError(f"{path_or_name} ({origin}) does not export RKGetCamData: no libcamdb") from None
    loaded = _loaded_file(probe) or path_or_name
    real = os.path.realpath(loaded)
    match = _FILE_NAME.match(os.path.basename(real))
    if match is None:
        raise LibraryError(f"{real} ({origin}): the file name carries no version; "
                           f"libcamdb.so.{__version__} expected")
    version = match.group(1)
    if version != __version__:
        raise LibraryError(f"{real} ({origin}) is libcamdb {version}; this package is {__version__}")
    soname = elf_soname(real)
    if soname != SONAME:
        raise LibraryError(f"{real} ({origin}) has the soname {soname}; {SONAME} expected")
    library = Library(handle, real, version, origin)
    log.info("camdb: loaded %s (%s, from %s)", real, version, origin)
    return library


def find_and_load(path: Union[str, os.PathLike, None] = None) -> Library:
    """Loads the library: `path` when given, else $CAMDB_LIBRARY, else the copy
    shipped inside the package, else whatever the system loader finds as
    libcamdb.so.6. A path that is given but does not load is an error, not a
    reason to look further."""
    if path is not None:
        return _open(os.fspath(path), "explicit")
    from_environment = os.environ.get(ENVIRONMENT)
    if from_environment:
        return _open(from_environment, ENVIRONMENT)
    shipped = sorted(PACKAGE_DIRECTORY.glob("libcamdb.so.*"))
    if shipped:
        return _open(str(shipped[-1]), "package")
    return _open(SONAME, "system")


# ---- the library in use

_lock = threading.Lock()
_current: Optional[Library] = None
_listeners: list = []


def on_load(listener: Callable[[Library], None]) -> None:
    """Calls `listener` with every library made current, the present one included."""
    _listeners.append(listener)
    if _current is not None:
        listener(_current)


def _make_current(path: Union[str, os.PathLike, None]) -> Library:
    global _current
    library = find_and_load(path)
    _current = library
    for listener in _listeners:
        listener(library)
    return library


def load(path: Union[str, os.PathLike, None] = None) -> Library:
    """Loads libcamdb.so (see find_and_load) and makes it the library the
    package's functions call. Records made before keep the library they came from."""
    with _lock:
        return _make_current(path)


def current() -> Library:
    """The library in use, loaded on first use."""
    library = _current
    if library is not None:
        return library
    with _lock:
        return _current if _current is not None else _make_current(None)
