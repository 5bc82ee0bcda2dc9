"""The property codes and modes: the table matches the header it is generated from,
read with the header's own regular expression, and the dump asks about the same
modes."""

from __future__ import annotations

import re
import shutil
from pathlib import Path

import pytest

import camdb
from camdb import _registry

REPO = Path(__file__).resolve().parents[2]
HEADER = (REPO / _registry.SOURCE).read_text()


def test_the_parser_uses_the_regex_the_header_documents():
    documented = re.search(r"^ \*\s+(\^\\s\*CAMDB_PROPERTY.*)$", HEADER, re.M)
    assert documented is not None, "the header's comment no longer holds the row expression"
    assert documented.group(1) == _registry.ROW


def test_the_table_is_the_header():
    rows = _registry.parse(HEADER)
    assert len(rows) == HEADER.count("    CAMDB_PROPERTY(0x") == 23
    assert [int(c) for c in camdb.PropertyCode] == [row.code for row in rows]
    assert [camdb.PROPERTIES[c] for c in camdb.PropertyCode] == rows
    assert list(camdb.MODES) == _registry.modes_of(rows)
    assert _registry.main(["--check", str(REPO)]) == 0


@pytest.mark.parametrize("member, code, label, answers, modes", [
    ("FIXED_VALUE_0001", 0x0001, "Fixed value 0001", camdb.Answers.BOTH, ()),
    ("CAPTURE_ENUM_D00A", 0xD00A, "Capture enum D00A", camdb.Answers.DESC, (4,)),
    ("EXPOSURE_ENUM_D01E", 0xD01E, "Exposure enum D01E", camdb.Answers.DESC, (0x7FFF, 0x7FFE)),
    ("MODEL_NAME", 0xD032, "Model name", camdb.Answers.BOTH, ()),
    ("SETTING_ENUM_D040", 0xD040, "Setting enum D040", camdb.Answers.DESC, (1, 4, 0)),
    ("MODEL_ID", 0xD049, "Model ID", camdb.Answers.BOTH, ()),
])
def test_members_are_named_by_label_with_code_aliases(member, code, label, answers, modes):
    by_label = camdb.PropertyCode[member]
    assert by_label is camdb.PropertyCode[f"CODE_{code:04X}"] is camdb.PropertyCode(code)
    assert by_label.name == member
    assert (by_label.label, by_label.answers, by_label.modes) == (label, answers, modes)


def test_the_modes_are_every_mode_a_code_tells_apart():
    assert camdb.MODES == (None, 0, 1, 4, 0x7FFE, 0x7FFF)


def test_only_codes_answered_by_value_get_a_value(dump):
    # The header's answers agree with the library: a value answer for a DESC-only code is a mistake.
    answered = {code for (_, code), answer in dump.values.items() if answer.status == 0}
    assert answered
    assert answered <= {int(c) for c in _registry.VALUE_CODES}


def test_the_dump_asks_the_same_modes(dump):
    assert list(camdb.MODES) == dump.modes


def test_a_stale_table_is_found_and_rewritten(tmp_path, monkeypatch):
    (tmp_path / "include" / "camdb").mkdir(parents=True)
    text, added = re.subn(r'(    CAMDB_PROPERTY\(0xD049, [^\n]*\))\n',
                          r'\1 \\\n    CAMDB_PROPERTY(0xD04A, "Focus area", CAMDB_ANSWERS_DESC, (2, 0x10))\n', HEADER)
    assert added == 1
    (tmp_path / _registry.SOURCE).write_text(text)
    module = tmp_path / "_registry.py"
    shutil.copyfile(_registry.__file__, module)
    monkeypatch.setattr(_registry, "__file__", str(module))
    assert _registry.main(["--check", str(tmp_path)]) == 1
    assert _registry.main(["--write", str(tmp_path)]) == 0
    assert _registry.main(["--check", str(tmp_path)]) == 0
    written = module.read_text()
    assert "    MODEL_ID = 0xD049\n    FOCUS_AREA = 0xD04A\n" in written
    assert "    CODE_D04A = FOCUS_AREA\n" in written
    assert "Property(0xD04A, 'Focus area', Answers.DESC, (2, 16))," in written
    assert "MODES: Tuple[Optional[int], ...] = (None, 0, 1, 2, 4, 16, 0x7FFE, 0x7FFF)\n" in written


ROW = '    CAMDB_PROPERTY(0xD00A, "Capture enum D00A", CAMDB_ANSWERS_DESC, (4)) \\\n'


@pytest.mark.parametrize("row, expected", [
    (ROW, (0xD00A, "Capture enum D00A", camdb.Answers.DESC, (4,))),
    ('    CAMDB_PROPERTY(0xD02C, "Image types", CAMDB_ANSWERS_BOTH, ())\n',
     (0xD02C, "Image types", camdb.Answers.BOTH, ())),
    ('    CAMDB_PROPERTY(0xD040, "S", CAMDB_ANSWERS_DESC, (1, 010, 0x7fff, -1))\n',
     (0xD040, "S", camdb.Answers.DESC, (1, 8, 0x7FFF, -1))),
])
def test_rows_read_as_the_header_writes_them(row, expected):
    assert _registry.parse(row) == [camdb.Property(*expected)]


@pytest.mark.parametrize("text, message", [
    ("#define CAMDB_PROPERTIES(CAMDB_PROPERTY)\n", "no CAMDB_PROPERTY rows"),
    # A row split over two lines, a lower-case code, another answers name: not the documented form.
    (ROW + '    CAMDB_PROPERTY(0xD00C, "Capture enum D00C",\\\n        CAMDB_ANSWERS_DESC, ())\n', "1 CAMDB_PROPERTY rows"),
    (ROW + '    CAMDB_PROPERTY(0xd00c, "Capture enum D00C", CAMDB_ANSWERS_DESC, ())\n', "1 CAMDB_PROPERTY rows"),
    (ROW + '    CAMDB_PROPERTY(0xD00C, "Capture enum D00C", CAMDB_ANSWERS_VALUE, ())\n', "1 CAMDB_PROPERTY rows"),
    (ROW + ROW, "rising order"),
    (ROW.replace("(4)", "(four)"), "no number"),
])
def test_rows_out_of_form_are_errors(text, message):
    with pytest.raises(ValueError, match=re.escape(message)):
        _registry.parse(text)


@pytest.mark.parametrize("label, name", [
    ("Model name", "MODEL_NAME"),
    ("Capture enum D00A", "CAPTURE_ENUM_D00A"),
    ("Size-estimates (v2)", "SIZE_ESTIMATES_V2"),
    ("2nd value", "CODE_D0FF"),  # no identifier
    ("", "CODE_D0FF"),
])
def test_member_names_from_labels(label, name):
    assert _registry.member_name(camdb.Property(0xD0FF, label, camdb.Answers.DESC, ())) == name


# str() and an f-string give the name and the number; repr and f"{x:d}" are unchanged.
@pytest.mark.parametrize("member, text", [
    (camdb.DataType.AUINT32, "AUINT32 (0x4006)"),
    (camdb.DataType.UINT8, "UINT8 (0x0002)"),
    (camdb.DataType.STR, "STR (0xFFFF)"),
    (camdb.Form.ENUMERATION, "ENUMERATION (0x02)"),
    (camdb.Form.NONE, "NONE (0x00)"),
    (camdb.PropertyCode.CAPTURE_ENUM_D00A, "CAPTURE_ENUM_D00A (0xD00A)"),
    (camdb.PropertyCode.CODE_0001, "FIXED_VALUE_0001 (0x0001)"),
    (camdb.Answers.BOTH, "BOTH (3)"),
    (camdb.Answers.DESC, "DESC (1)"),
    (camdb.Answers(0), "NONE (0)"),
])
def test_enums_print_their_name_and_number(member, text):
    assert str(member) == text and f"{member}" == text and "%s" % member == text
    assert f"{member:d}" == str(int(member)) and f"{member:X}" == f"{int(member):X}"


def test_a_decoded_description_prints_its_type_and_form_readably():
    d = camdb.device_prop_desc("Fennic K6", camdb.PropertyCode.CAPTURE_ENUM_D00A, mode=4)
    assert (str(d.data_type), str(d.form), str(d.code)) == ("UINT8 (0x0002)", "ENUMERATION (0x02)",
                                                            "CAPTURE_ENUM_D00A (0xD00A)")
    assert repr(d.data_type) == "<DataType.UINT8: 2>"
