"""Shared fixtures: the repository, the library and inspector just built, the dump."""

from __future__ import annotations

import json
import os
import re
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

FIXTURE = REPO / "tests" / "support" / "expected_catalogue.h"


def fixture_table(table: str) -> str:
    """The body of `table[] = {...};` in the tests' fixture of the catalogue, which
    the native tests read too: a new model is one line there, not a count here."""
    text = FIXTURE.read_text()
    head = re.search(r"\b" + re.escape(table) + r"\[\] = \{\n", text)
    assert head, f"{FIXTURE}: no table {table}"
    return text[head.end():text.index("\n};", head.end())]


# The catalogue's model IDs in catalogue order, and the model-name list.
FIXTURE_MODEL_IDS = [int(m, 16) for m in re.findall(r"^    \{(0x[0-9A-Fa-f]+),", fixture_table("kCatalogue"), re.M)]
FIXTURE_MODEL_NAMES = re.findall(r'^    "([^"]*)",', fixture_table("kModelNames"), re.M)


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
