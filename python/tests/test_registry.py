"""The property codes and modes: the table matches the list it is generated from,
and the dump asks about the same modes."""

from __future__ import annotations

import shutil
from pathlib import Path

import pytest

import camdb
from camdb import _registry

REPO = Path(__file__).resolve().parents[2]


def test_the_table_is_the_lists():
    codes, modes = _registry.parse((REPO / _registry.SOURCE).read_text())
    assert [int(c) for c in camdb.PropertyCode] == codes
    assert list(camdb.MODES) == modes
    assert _registry.main(["--check", str(REPO)]) == 0


def test_the_dump_asks_the_same_modes(dump):
    assert list(camdb.MODES) == dump.modes


def test_a_stale_table_is_found_and_rewritten(tmp_path, monkeypatch):
    (tmp_path / "cli").mkdir()
    text = (REPO / _registry.SOURCE).read_text().replace("    0xD049,\n", "    0xD049,\n    0xD04A,\n")
    (tmp_path / _registry.SOURCE).write_text(text)
    module = tmp_path / "_registry.py"
    shutil.copyfile(_registry.__file__, module)
    monkeypatch.setattr(_registry, "__file__", str(module))
    assert _registry.main(["--check", str(tmp_path)]) == 1
    assert _registry.main(["--write", str(tmp_path)]) == 0
    assert _registry.main(["--check", str(tmp_path)]) == 0
    assert "    CODE_D049 = 0xD049\n    CODE_D04A = 0xD04A\n" in module.read_text()


def test_a_list_missing_is_an_error():
    with pytest.raises(ValueError, match="no kModes"):
        _registry.parse("inline constexpr uint16_t kPropertyCodes[] = {0x0001};")

