"""Shared fixtures: the repository, the library and inspector just built, the dump."""

from __future__ import annotations

import os
import sys
from pathlib import Path

import pytest

REPO = Path(__file__).resolve().parents[2]
BUILD = REPO / "build" / "native-release"
# The library and the inspector of the native-release build, unless told otherwise.
os.environ.setdefault("CAMDB_LIBRARY", str(BUILD / "libcamdb.so.6"))
INSPECTOR = os.environ.get("CAMDB_INSPECTOR", str(BUILD / "cli" / "camdb"))
sys.path.insert(0, str(Path(__file__).resolve().parent))

import camdb  # noqa: E402
import dumpjson  # noqa: E402


@pytest.fixture(scope="session")
def dump() -> dumpjson.Dump:
    return dumpjson.load(INSPECTOR)


@pytest.fixture
def releases(monkeypatch: pytest.MonkeyPatch) -> list:
    """The handles the library is asked to release from now on, in order."""
    library = camdb.library()
    seen: list = []
    release = library.release

    def counting(handle: int) -> int:
        seen.append(handle)
        return release(handle)

    monkeypatch.setattr(library, "release", counting)
    return seen
