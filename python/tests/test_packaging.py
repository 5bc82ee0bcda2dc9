"""What pip installs: the wheel of `make python`, which carries the library just
built and loads it from inside the package, and a plain install of python/."""

from __future__ import annotations

import hashlib
import os
import re
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

import pytest

import camdb
from conftest import FIXTURE_MODEL_IDS, REPO, probe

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
    assert found["origin"] == "package" and found["models"] == len(FIXTURE_MODEL_IDS)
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


def readme_blocks(kind: str) -> list:
    return re.findall(rf"^```{kind}\n(.*?)^```", (REPO / "README.md").read_text(), re.S | re.M)


def test_the_readme_lines_work_in_a_fresh_venv(tmp_path):
    # The README's install lines, as written, in a fresh directory that holds what a
    # clone holds after `make demo`: python/ and the library built. Offline: pip
    # may use no index, and Debian's python3 is the one on PATH.
    [install] = [block for block in readme_blocks("sh") if "python3 -m venv" in block]
    lines = [line for line in install.splitlines() if line.strip() and not line.lstrip().startswith("#")]
    assert any("pip install" in line for line in lines)
    shutil.copytree(REPO / "python", tmp_path / "python", ignore=shutil.ignore_patterns(
        "__pycache__", "lib", ".pytest_cache", "*.egg-info", "build"))
    (tmp_path / "build").mkdir()
    (tmp_path / "build" / "native-release").symlink_to(LIBRARY.parent)
    env = {"PATH": "/usr/bin:/bin", "HOME": str(tmp_path), "LANG": "C.UTF-8", "PIP_NO_INDEX": "1",
           "PIP_DISABLE_PIP_VERSION_CHECK": "1"}
    outputs = []
    for line in lines:
        ran = subprocess.run(["/bin/bash", "-e", "-c", line], cwd=tmp_path, env=env, capture_output=True, text=True,
                             timeout=300)
        assert ran.returncode == 0, f"{line}\n{ran.stdout}\n{ran.stderr}"
        outputs.append(ran.stdout)
    assert outputs[-1].startswith("Model(id=0x7033304B, name='Fennic K6'"), outputs[-1]
    # The README's Python example, run by the package installed in the venv.
    [example] = readme_blocks("pycon")
    (tmp_path / "example.txt").write_text(example)
    check = ("import camdb, doctest, sys; assert camdb.__file__.startswith(sys.prefix), camdb.__file__; "
             "sys.exit(doctest.testfile('example.txt', module_relative=False).failed)")
    ran = subprocess.run(["v/bin/python", "-c", check], cwd=tmp_path, capture_output=True, text=True,
                         env={**env, "CAMDB_LIBRARY": str(LIBRARY)}, timeout=60)
    assert ran.returncode == 0, ran.stdout + ran.stderr


def test_the_build_backend_needs_nothing_from_outside():
    backend = (REPO / "python" / "backend" / "camdb_backend.py").read_text()
    imported = set(re.findall(r"^(?:from|import) (\w+)", backend, re.M))
    assert imported <= set(sys.stdlib_module_names) | {"__future__"}
    assert 'requires = []' in (REPO / "python" / "pyproject.toml").read_text()


def test_a_source_install_with_build_isolation_and_no_index(tmp_path):
    shutil.copytree(REPO / "python", tmp_path / "source", ignore=shutil.ignore_patterns("__pycache__", "lib"))
    pip_install(str(tmp_path / "source"), tmp_path / "site")
    found = probe(tmp_path / "site", library_env=str(LIBRARY))
    assert found["version"] == camdb.__version__ and found["package"].startswith(str(tmp_path / "site"))
    record = (tmp_path / "site" / f"camdb-{camdb.__version__}.dist-info" / "RECORD").read_text()
    assert "camdb/_props.py,sha256=" in record and "camdb/lib/" not in record


def test_the_backend_makes_an_sdist_and_an_editable_install(tmp_path):
    # Both offline, in a fresh venv of Debian's python3: the sdist carries the
    # backend and builds again; an editable install imports the source itself.
    source = tmp_path / "source"
    shutil.copytree(REPO / "python", source, ignore=shutil.ignore_patterns("__pycache__", "lib", ".pytest_cache"))
    make_sdist = "import sys, camdb_backend; print(camdb_backend.build_sdist(sys.argv[1]))"
    built = subprocess.run([sys.executable, "-c", make_sdist, str(tmp_path)], cwd=source / "backend", check=True,
                           capture_output=True, text=True)
    sdist = tmp_path / built.stdout.strip()
    env = {"PATH": "/usr/bin:/bin", "HOME": str(tmp_path), "PIP_NO_INDEX": "1", "PIP_DISABLE_PIP_VERSION_CHECK": "1"}
    subprocess.run(["/usr/bin/python3", "-m", "venv", "v"], cwd=tmp_path, env=env, check=True)
    where = "import camdb; print(camdb.__file__, len(camdb.models()))"
    for install, package in [((str(sdist),), tmp_path / "v" / "lib"), (("-e", str(source)), source / "src")]:
        subprocess.run(["v/bin/pip", "install", "--quiet", *install], cwd=tmp_path, env=env, check=True,
                       capture_output=True)
        ran = subprocess.run(["v/bin/python", "-c", where], cwd=tmp_path, env={**env, "CAMDB_LIBRARY": str(LIBRARY)},
                             check=True, capture_output=True, text=True)
        path, count = ran.stdout.split()
        assert path.startswith(str(package)) and count == str(len(FIXTURE_MODEL_IDS)), ran.stdout
