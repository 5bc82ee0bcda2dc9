"""The package's own build backend (PEP 517, and PEP 660 for editable installs).

pip runs it from this directory (pyproject.toml's backend-path) and it needs
nothing but the standard library, so `pip install ./python` works offline in a
fresh virtual environment, where setuptools cannot build a wheel without the
`wheel` package. It writes the wheel directly: the package's files under src/,
the dist-info, and the record of hashes.

A wheel that ships libcamdb.so (src/camdb/lib/, as `make python` stages it) is
a platform wheel, for this platform and any Python 3; without it the package is
pure (py3-none-any).
"""

from __future__ import annotations

import base64
import hashlib
import io
import os
import re
import sysconfig
import tarfile
import time
import zipfile
from pathlib import Path
from typing import Any, Dict, List, Optional, Tuple

HERE = Path(__file__).resolve().parents[1]  # python/
SOURCE = HERE / "src"
NAME = "camdb"

SUMMARY = "The camera-model database libcamdb.so, from Python (ctypes)"
REQUIRES_PYTHON = ">=3.9"
CLASSIFIERS = ["Programming Language :: Python :: 3", "Operating System :: POSIX :: Linux", "Typing :: Typed"]


def version() -> str:
    """The package's version, as camdb/_version.py states it."""
    text = (SOURCE / NAME / "_version.py").read_text()
    match = re.search(r'^__version__ = "([^"]+)"$', text, re.M)
    if match is None:
        raise RuntimeError("src/camdb/_version.py states no __version__")
    return match.group(1)


def _package_files() -> List[Tuple[str, Path]]:
    """(path in the wheel, file) for every file the package ships."""
    package = SOURCE / NAME
    files = [p for p in sorted(package.iterdir()) if p.suffix == ".py" or p.name == "py.typed"]
    files += sorted((package / "lib").glob("libcamdb.so.*")) if (package / "lib").is_dir() else []
    return [(p.relative_to(SOURCE).as_posix(), p) for p in files]


def _ships_library() -> bool:
    return any(name.startswith(f"{NAME}/lib/") for name, _ in _package_files())


def _tag(pure: bool) -> str:
    if pure:
        return "py3-none-any"
    return "py3-none-" + sysconfig.get_platform().replace("-", "_").replace(".", "_")


def _metadata() -> str:
    lines = ["Metadata-Version: 2.1", f"Name: {NAME}", f"Version: {version()}", f"Summary: {SUMMARY}",
             "License: Proprietary", f"Requires-Python: {REQUIRES_PYTHON}"]
    lines += [f"Classifier: {c}" for c in CLASSIFIERS]
    return "\n".join(lines) + "\n"


def _timestamp() -> Tuple[int, int, int, int, int, int]:
    # Reproducible: SOURCE_DATE_EPOCH when set, else the earliest date a zip holds.
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch is None:
        return (1980, 1, 1, 0, 0, 0)
    return time.gmtime(max(int(epoch), 315532800))[:6]


class _Wheel:
    """A wheel being written, with the record of what it holds."""

    def __init__(self, path: Path) -> None:
        self.archive = zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED)
        self.record: List[str] = []

    def add(self, name: str, data: bytes, executable: bool = False) -> None:
        info = zipfile.ZipInfo(name, _timestamp())
        info.external_attr = (0o755 if executable else 0o644) << 16
        info.compress_type = zipfile.ZIP_DEFLATED
        self.archive.writestr(info, data)
        digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
        self.record.append(f"{name},sha256={digest},{len(data)}")

    def close(self, dist_info: str) -> None:
        self.record.append(f"{dist_info}/RECORD,,")
        info = zipfile.ZipInfo(f"{dist_info}/RECORD", _timestamp())
        info.external_attr = 0o644 << 16
        self.archive.writestr(info, "\n".join(self.record) + "\n")
        self.archive.close()


def _build(wheel_directory: str, contents: List[Tuple[str, bytes, bool]], pure: bool) -> str:
    dist_info = f"{NAME}-{version()}.dist-info"
    name = f"{NAME}-{version()}-{_tag(pure)}.whl"
    wheel = _Wheel(Path(wheel_directory) / name)
    for path, data, executable in contents:
        wheel.add(path, data, executable)
    wheel.add(f"{dist_info}/METADATA", _metadata().encode())
    wheel.add(f"{dist_info}/WHEEL", (f"Wheel-Version: 1.0\nGenerator: camdb_backend\n"
                                     f"Root-Is-Purelib: {'true' if pure else 'false'}\nTag: {_tag(pure)}\n").encode())
    wheel.add(f"{dist_info}/top_level.txt", f"{NAME}\n".encode())
    wheel.close(dist_info)
    return name


# ---- the hooks pip calls


def get_requires_for_build_wheel(config_settings: Optional[Dict[str, Any]] = None) -> List[str]:
    return []


def get_requires_for_build_sdist(config_settings: Optional[Dict[str, Any]] = None) -> List[str]:
    return []


def get_requires_for_build_editable(config_settings: Optional[Dict[str, Any]] = None) -> List[str]:
    return []


def build_wheel(wheel_directory: str, config_settings: Optional[Dict[str, Any]] = None,
                metadata_directory: Optional[str] = None) -> str:
    files = [(name, path.read_bytes(), name.startswith(f"{NAME}/lib/")) for name, path in _package_files()]
    return _build(wheel_directory, files, pure=not _ships_library())


def build_editable(wheel_directory: str, config_settings: Optional[Dict[str, Any]] = None,
                   metadata_directory: Optional[str] = None) -> str:
    # The source tree itself on the path: edits take effect without reinstalling.
    return _build(wheel_directory, [(f"{NAME}.pth", f"{SOURCE}\n".encode(), False)], pure=True)


def build_sdist(sdist_directory: str, config_settings: Optional[Dict[str, Any]] = None) -> str:
    base = f"{NAME}-{version()}"
    name = f"{base}.tar.gz"
    files = [HERE / "pyproject.toml", HERE / "README.md", Path(__file__).resolve()]
    files += [path for _, path in _package_files() if "/lib/" not in path.as_posix()]
    with tarfile.open(Path(sdist_directory) / name, "w:gz", format=tarfile.PAX_FORMAT) as archive:
        for path in files:
            archive.add(path, f"{base}/{path.relative_to(HERE).as_posix()}", recursive=False)
        data = _metadata().encode()
        info = tarfile.TarInfo(f"{base}/PKG-INFO")
        info.size, info.mode = len(data), 0o644
        archive.addfile(info, io.BytesIO(data))
    return name
