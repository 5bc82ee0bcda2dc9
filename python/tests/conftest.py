"""Shared fixtures: the repository, the library and inspector just built, the dump."""

from __future__ import annotations

import json
import os
import subprocess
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


# Prints what was loaded, from where, or why nothing was.
PROBE = """
import json, sys, camdb
try:
    library = camdb.load(sys.argv[1]) if len(sys.argv) > 1 else camdb.library()
    print(json.dumps({"path": camdb.library_path, "origin": library.origin, "version": library.version,
                      "models": len(camdb.models()), "repr": repr(library), "package": camdb.__file__}))
except camdb.LibraryError as e:
    print(json.dumps({"error": str(e)}))
"""


def probe(package_parent: Path, *argv: str, library_env=None, ld_path=None) -> dict:
    """Imports camdb from `package_parent` in a fresh interpreter and loads the
    library, with only the library settings given."""
    env = {k: v for k, v in os.environ.items() if k not in ("CAMDB_LIBRARY", "LD_LIBRARY_PATH", "PYTHONPATH")}
    env["PYTHONPATH"] = str(package_parent)
    if library_env is not None:
        env["CAMDB_LIBRARY"] = library_env
    if ld_path is not None:
        env["LD_LIBRARY_PATH"] = ld_path
    out = subprocess.run([sys.executable, "-c", PROBE, *argv], env=env, check=True, capture_output=True, text=True,
                         cwd=package_parent)
    return json.loads(out.stdout)
