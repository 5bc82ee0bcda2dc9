"""What pip installs: the wheel of `make python`, which carries the library just
built and loads it from inside the package, and a plain install of python/."""

from __future__ import annotations

import hashlib
import os
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

import pytest

import camdb
from conftest import REPO, probe

LIBRARY = Path(os.path.realpath(os.environ["CAMDB_LIBRARY"]))


def pip_install(what: str, target: Path, *options: str) -> None:
    subprocess.run([sys.executable, "-m", "pip", "install", "--quiet", "--no-deps", "--no-index", "--target",
                    str(target), *options, what], check=True, capture_output=True, text=True,
                   env={**os.environ, "PIP_ROOT_USER_ACTION": "ignore"})


@pytest.fixture(scope="module")
def wheel() -> Path:
    named = os.environ.get("CAMDB_WHEEL")
    found = [Path(named)] if named else sorted((REPO / "build" / "python").glob("camdb-*.whl"))
    if not found:
        pytest.skip("no wheel: `make python` builds it into build/python/")
    return found[-1]


def test_the_wheel_ships_the_library_just_built(wheel):
    assert wheel.name.startswith(f"camdb-{camdb.__version__}-py3-none-linux_")
    with zipfile.ZipFile(wheel) as archive:
        shipped = archive.read(f"camdb/lib/{LIBRARY.name}")
        assert "camdb/py.typed" in archive.namelist()
    assert hashlib.sha256(shipped).digest() == hashlib.sha256(LIBRARY.read_bytes()).digest()


def test_the_installed_wheel_loads_its_own_library(wheel, tmp_path):
    pip_install(str(wheel), tmp_path)
    found = probe(tmp_path)
    assert found["origin"] == "package" and found["models"] == 41
    assert Path(found["path"]) == tmp_path / "camdb" / "lib" / LIBRARY.name


def test_a_source_install_without_build_isolation(tmp_path):
    source = tmp_path / "source"
    shutil.copytree(REPO / "python", source, ignore=shutil.ignore_patterns(
        "build", "*.egg-info", "__pycache__", "lib", ".pytest_cache"))
    pip_install(str(source), tmp_path / "site", "--no-build-isolation")
    found = probe(tmp_path / "site", library_env=str(LIBRARY))
    assert (found["origin"], found["version"]) == ("CAMDB_LIBRARY", camdb.__version__)
    assert found["package"].startswith(str(tmp_path / "site"))
    assert (tmp_path / "site" / "camdb" / "py.typed").exists()
    assert (tmp_path / "site" / f"camdb-{camdb.__version__}.dist-info").is_dir()
