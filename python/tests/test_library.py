"""Finding the library, in its order, and refusing a file that is not the
package's version. Each case runs in a fresh interpreter, as loading is once per
process."""

from __future__ import annotations

import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import camdb
from camdb import _library
from conftest import BUILD, FIXTURE_MODEL_IDS, probe

SOURCE = Path(camdb.__file__).resolve().parent
LIBRARY = Path(os.path.realpath(os.environ["CAMDB_LIBRARY"]))

@pytest.fixture
def bare_package(tmp_path) -> Path:
    """A copy of the package with no library inside."""
    shutil.copytree(SOURCE, tmp_path / "camdb", ignore=shutil.ignore_patterns("lib", "__pycache__"))
    return tmp_path


def copy_as(tmp_path: Path, name: str, patch=None) -> Path:
    target = tmp_path / "libs" / name
    target.parent.mkdir(exist_ok=True)
    data = LIBRARY.read_bytes()
    target.write_bytes(patch(data) if patch else data)
    return target


def test_an_explicit_path_comes_first(bare_package, tmp_path):
    found = probe(bare_package, str(LIBRARY), library_env=str(tmp_path / "missing.so"))
    assert (found["origin"], found["path"], found["version"]) == ("explicit", str(LIBRARY), camdb.__version__)
    assert found["models"] == len(FIXTURE_MODEL_IDS)
    assert str(LIBRARY) in found["repr"] and "explicit" in found["repr"]


def test_then_the_environment(bare_package):
    found = probe(bare_package, library_env=str(BUILD / "libcamdb.so"))  # a link: the real file is named
    assert (found["origin"], found["path"]) == ("CAMDB_LIBRARY", str(LIBRARY))


def test_then_the_copy_in_the_package(bare_package):
    (bare_package / "camdb" / "lib").mkdir()
    shipped = bare_package / "camdb" / "lib" / LIBRARY.name
    shutil.copyfile(LIBRARY, shipped)
    found = probe(bare_package, ld_path=str(BUILD))
    assert (found["origin"], found["path"]) == ("package", str(shipped))


def test_then_the_system_loader(bare_package):
    found = probe(bare_package, ld_path=str(BUILD))
    assert (found["origin"], found["path"]) == ("system", str(LIBRARY))


HOW_TO_POINT = ("Point the package at a library: CAMDB_LIBRARY=/path/to/libcamdb.so.6, or "
                "camdb.load('/path/to/libcamdb.so.6')")


def test_a_path_that_does_not_load_is_no_reason_to_look_further(bare_package, tmp_path):
    missing = tmp_path / "missing.so"
    found = probe(bare_package, library_env=str(missing), ld_path=str(BUILD))
    assert found["error"].startswith(f"cannot load libcamdb from CAMDB_LIBRARY={missing}: {missing}: cannot open")
    assert HOW_TO_POINT in found["error"]


def test_nothing_found_says_where_it_looked_and_how_to_point_the_package(bare_package):
    error = probe(bare_package)["error"]
    assert error.startswith("cannot load libcamdb through the system loader: libcamdb.so.6: cannot open shared "
                            "object file")
    assert "Looked for CAMDB_LIBRARY (not set), in the package (no libcamdb.so.* in " \
           f"{bare_package / 'camdb' / 'lib'}), then for libcamdb.so.6 through the system loader " \
           "(LD_LIBRARY_PATH, /etc/ld.so.cache, /lib, /usr/lib). " in error
    assert HOW_TO_POINT in error


def test_a_path_given_to_load_that_does_not_load(bare_package, tmp_path):
    missing = tmp_path / "libcamdb.so.6"
    error = probe(bare_package, str(missing), ld_path=str(BUILD))["error"]
    assert error.startswith(f"cannot load libcamdb from {missing}, the path given to camdb.load: {missing}: ")
    assert HOW_TO_POINT in error


def swap_soname(data: bytes) -> bytes:
    assert data.count(b"libcamdb.so.6\0") == 1
    return data.replace(b"libcamdb.so.6\0", b"libcamdb.so.5\0")


@pytest.mark.parametrize("name, patch, words", [
    ("libcamdb.so.6.0.0.8", None, "is libcamdb 6.0.0.8; this package is 6.0.0.9"),
    ("libcamdb.so", None, "the file name carries no version"),
    (f"libcamdb.so.{camdb.__version__}", swap_soname, "has the soname libcamdb.so.5; libcamdb.so.6 expected"),
    (f"libcamdb.so.{camdb.__version__}", lambda data: b"not a library\n", "the path given to camdb.load: "),
], ids=["other version", "no version", "other soname", "no library"])
def test_another_version_is_refused(bare_package, tmp_path, name, patch, words):
    found = probe(bare_package, str(copy_as(tmp_path, name, patch)))
    assert words in found["error"]


def test_the_soname_is_read_off_the_file():
    assert _library.elf_soname(str(LIBRARY)) == "libcamdb.so.6"
    with pytest.raises(camdb.LibraryError, match="no ELF file"):
        _library.elf_soname(__file__)


def test_loading_is_logged(caplog):
    caplog.set_level("INFO", logger="camdb")
    library = camdb.load(os.environ["CAMDB_LIBRARY"])
    assert camdb.library() is library and camdb.library_path == str(LIBRARY)
    assert f"camdb: loaded {LIBRARY} ({camdb.__version__}, from explicit)" in caplog.text


def test_the_package_version_is_cmakes():
    repo = Path(__file__).resolve().parents[2]
    checked = subprocess.run([sys.executable, str(repo / "python/tools/check_version.py"), str(repo)],
                             capture_output=True, text=True)
    assert checked.returncode == 0, checked.stderr
