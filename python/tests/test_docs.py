"""The documentation holds: the examples of python/README.md and of the package's
docstrings run as doctests, every public name has a docstring, and help(camdb)
lists the public names, documented."""

from __future__ import annotations

import doctest
import inspect
import pkgutil
import pydoc
import re
from pathlib import Path

import pytest

import camdb

README = Path(__file__).resolve().parents[1] / "README.md"
MODULES = sorted(name for _, name, _ in pkgutil.iter_modules(camdb.__path__, "camdb."))


def test_the_readme_examples_hold():
    result = doctest.testfile(str(README), module_relative=False, globs={}, optionflags=doctest.ELLIPSIS)
    assert result.attempted > 0
    assert result.failed == 0


@pytest.mark.parametrize("module", ["camdb", *MODULES])
def test_the_docstring_examples_hold(module):
    imported = __import__(module, fromlist=["_"])
    assert doctest.testmod(imported, extraglobs={"camdb": camdb}).failed == 0


def public_members(value):
    for name, member in vars(value).items():
        if name.startswith("_") or name in ("__version__",):
            continue
        if inspect.isfunction(member) or isinstance(member, property):
            yield name, member


def test_every_public_name_has_a_docstring():
    undocumented = []
    for name in camdb.__all__:
        value = getattr(camdb, name)
        if inspect.isclass(value) or inspect.isfunction(value):
            if not inspect.getdoc(value):
                undocumented.append(name)
            if inspect.isclass(value) and not issubclass(value, (int, tuple)):
                undocumented += [f"{name}.{m}" for m, member in public_members(value) if not inspect.getdoc(member)]
    assert undocumented == []


def test_help_reads_as_the_package_documents_itself():
    text = pydoc.render_doc(camdb, renderer=pydoc.plaintext)
    assert text.count("camdb: the camera-model database, from Python.") == 1
    for name in ("find", "models", "record", "device_prop_desc", "Camera", "SizeEstimates", "NotAvailable"):
        assert f"\n    {name}" in text or f"class {name}" in text, name
    # Public classes say they are camdb's, not a private module's.
    assert re.findall(r"camdb\._[a-z]+\.\w+", text) == []
