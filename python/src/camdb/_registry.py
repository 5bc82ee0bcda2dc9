"""The vendor property codes: their labels, which functions answer them and the
mode values each tells apart.

This module is the package's only copy of that list. The table below is generated
from the library's public header (SOURCE) with the regular expression that the
header's comment documents, and checked against it:

    python3 python/tools/registry.py --check REPO   # exit 1 when the table is stale
    python3 python/tools/registry.py --write REPO   # regenerate the table in place

`make python` runs the check, and so does the test suite. The members of
PropertyCode are named after the labels (MODEL_NAME, CAPTURE_ENUM_D00A); every
member also answers to its code's name (CODE_D032), an alias.
"""

from __future__ import annotations

import enum
import re
import sys
from pathlib import Path
from typing import Dict, FrozenSet, List, NamedTuple, Optional, Sequence, Tuple

# The header the table is generated from, relative to the repository's top.
SOURCE = "include/camdb/properties.h"

# The header's regular expression for one row, verbatim (a test holds it to the
# header's comment): code, label, answers, the modes inside the parentheses.
ROW = r'^\s*CAMDB_PROPERTY\((0x[0-9A-F]{4}), "([^"]*)", (CAMDB_ANSWERS_DESC|CAMDB_ANSWERS_BOTH), \(([^()]*)\)\)'


class Answers(enum.IntFlag):
    """Which property functions answer a code (CAMDB_ANSWERS_*); str() reads
    "DESC (1)"."""

    DESC = 1  # CDGetDevicePropDesc
    VALUE = 2  # CDGetDevicePropValue
    BOTH = 3

    def __str__(self) -> str:
        return f"{self.name or 'NONE'} ({self.value})"


class Property(NamedTuple):
    """One row of the header."""

    code: int
    label: str
    answers: Answers
    modes: Tuple[int, ...]  # the mode values its description tells apart; others answer as 0


class _Code(enum.IntEnum):
    def __repr__(self) -> str:
        return f"<PropertyCode.{self.name}: 0x{self.value:04X}>"

    def __str__(self) -> str:
        return f"{self.name} (0x{self.value:04X})"

    @property
    def label(self) -> str:
        """The code's label in the registry ("Capture enum D00A")."""
        return PROPERTIES[PropertyCode(self)].label

    @property
    def answers(self) -> Answers:
        """DESC, or BOTH when CDGetDevicePropValue answers the code too."""
        return PROPERTIES[PropertyCode(self)].answers

    @property
    def modes(self) -> Tuple[int, ...]:
        """The mode values the code's description tells apart, in the header's order."""
        return PROPERTIES[PropertyCode(self)].modes


# BEGIN GENERATED from include/camdb/properties.h by `python3 python/tools/registry.py --write`
class PropertyCode(_Code):
    """The vendor property codes the library answers, in code order."""

    FIXED_VALUE_0001 = 0x0001
    FIXED_VALUE_5A01 = 0x5A01
    FIXED_VALUE_5A02 = 0x5A02
    CAPTURE_ENUM_D00A = 0xD00A
    CAPTURE_ENUM_D00C = 0xD00C
    CAPTURE_CONSTANT_D00D = 0xD00D
    CAPTURE_ENUM_D010 = 0xD010
    CAPTURE_ENUM_D011 = 0xD011
    CAPTURE_ENUM_D012 = 0xD012
    CAPTURE_ENUM_D013 = 0xD013
    EXPOSURE_ENUM_D01C = 0xD01C
    EXPOSURE_ENUM_D01D = 0xD01D
    EXPOSURE_ENUM_D01E = 0xD01E
    EXPOSURE_ENUM_D01F = 0xD01F
    IMAGE_TYPES = 0xD02C
    THUMBNAIL_AREA = 0xD02D
    MODEL_NAME = 0xD032
    SETTING_ENUM_D040 = 0xD040
    SETTING_ENUM_D041 = 0xD041
    SCALAR_D046 = 0xD046
    SCALAR_D047 = 0xD047
    SIZE_ESTIMATES = 0xD048
    MODEL_ID = 0xD049

    CODE_0001 = FIXED_VALUE_0001
    CODE_5A01 = FIXED_VALUE_5A01
    CODE_5A02 = FIXED_VALUE_5A02
    CODE_D00A = CAPTURE_ENUM_D00A
    CODE_D00C = CAPTURE_ENUM_D00C
    CODE_D00D = CAPTURE_CONSTANT_D00D
    CODE_D010 = CAPTURE_ENUM_D010
    CODE_D011 = CAPTURE_ENUM_D011
    CODE_D012 = CAPTURE_ENUM_D012
    CODE_D013 = CAPTURE_ENUM_D013
    CODE_D01C = EXPOSURE_ENUM_D01C
    CODE_D01D = EXPOSURE_ENUM_D01D
    CODE_D01E = EXPOSURE_ENUM_D01E
    CODE_D01F = EXPOSURE_ENUM_D01F
    CODE_D02C = IMAGE_TYPES
    CODE_D02D = THUMBNAIL_AREA
    CODE_D032 = MODEL_NAME
    CODE_D040 = SETTING_ENUM_D040
    CODE_D041 = SETTING_ENUM_D041
    CODE_D046 = SCALAR_D046
    CODE_D047 = SCALAR_D047
    CODE_D048 = SIZE_ESTIMATES
    CODE_D049 = MODEL_ID


# Per code: its label, the functions that answer it and the modes it tells apart.
PROPERTIES: Dict[PropertyCode, Property] = {
    PropertyCode.FIXED_VALUE_0001: Property(0x0001, 'Fixed value 0001', Answers.BOTH, ()),
    PropertyCode.FIXED_VALUE_5A01: Property(0x5A01, 'Fixed value 5A01', Answers.BOTH, ()),
    PropertyCode.FIXED_VALUE_5A02: Property(0x5A02, 'Fixed value 5A02', Answers.BOTH, ()),
    PropertyCode.CAPTURE_ENUM_D00A: Property(0xD00A, 'Capture enum D00A', Answers.DESC, (4,)),
    PropertyCode.CAPTURE_ENUM_D00C: Property(0xD00C, 'Capture enum D00C', Answers.DESC, ()),
    PropertyCode.CAPTURE_CONSTANT_D00D: Property(0xD00D, 'Capture constant D00D', Answers.DESC, ()),
    PropertyCode.CAPTURE_ENUM_D010: Property(0xD010, 'Capture enum D010', Answers.DESC, ()),
    PropertyCode.CAPTURE_ENUM_D011: Property(0xD011, 'Capture enum D011', Answers.DESC, ()),
    PropertyCode.CAPTURE_ENUM_D012: Property(0xD012, 'Capture enum D012', Answers.DESC, ()),
    PropertyCode.CAPTURE_ENUM_D013: Property(0xD013, 'Capture enum D013', Answers.DESC, ()),
    PropertyCode.EXPOSURE_ENUM_D01C: Property(0xD01C, 'Exposure enum D01C', Answers.DESC, (4,)),
    PropertyCode.EXPOSURE_ENUM_D01D: Property(0xD01D, 'Exposure enum D01D', Answers.DESC, ()),
    PropertyCode.EXPOSURE_ENUM_D01E: Property(0xD01E, 'Exposure enum D01E', Answers.DESC, (0x7FFF, 0x7FFE)),
    PropertyCode.EXPOSURE_ENUM_D01F: Property(0xD01F, 'Exposure enum D01F', Answers.DESC, ()),
    PropertyCode.IMAGE_TYPES: Property(0xD02C, 'Image types', Answers.BOTH, ()),
    PropertyCode.THUMBNAIL_AREA: Property(0xD02D, 'Thumbnail area', Answers.BOTH, ()),
    PropertyCode.MODEL_NAME: Property(0xD032, 'Model name', Answers.BOTH, ()),
    PropertyCode.SETTING_ENUM_D040: Property(0xD040, 'Setting enum D040', Answers.DESC, (1, 4, 0)),
    PropertyCode.SETTING_ENUM_D041: Property(0xD041, 'Setting enum D041', Answers.DESC, ()),
    PropertyCode.SCALAR_D046: Property(0xD046, 'Scalar D046', Answers.BOTH, ()),
    PropertyCode.SCALAR_D047: Property(0xD047, 'Scalar D047', Answers.BOTH, ()),
    PropertyCode.SIZE_ESTIMATES: Property(0xD048, 'Size estimates', Answers.BOTH, ()),
    PropertyCode.MODEL_ID: Property(0xD049, 'Model ID', Answers.BOTH, ()),
}

# The mode values whose answers differ somewhere, None (a null mode pointer) first.
MODES: Tuple[Optional[int], ...] = (None, 0, 1, 4, 0x7FFE, 0x7FFF)
# END GENERATED


# ---- generation from SOURCE

_ROW = re.compile(ROW, re.M)
# Any use of the row macro with a code, matched or not: a row that strays from the
# documented form is an error, not a code the table silently lacks.
_ANY_ROW = re.compile(r"^\s*CAMDB_PROPERTY\(\s*0[xX]", re.M)
_C_NUMBER = re.compile(r"(-?)(0[xX][0-9A-Fa-f]+|0[0-7]*|[1-9][0-9]*)[uUlL]*")
_ANSWERS = {"CAMDB_ANSWERS_DESC": Answers.DESC, "CAMDB_ANSWERS_BOTH": Answers.BOTH}


def _c_number(text: str) -> int:
    match = _C_NUMBER.fullmatch(text.strip())
    if match is None:
        raise ValueError(f"{SOURCE}: {text.strip()!r} is no number")
    sign, digits = match.groups()
    value = int(digits, 16) if digits[:2] in ("0x", "0X") else int(digits, 8) if len(digits) > 1 else int(digits)
    return -value if sign else value


def parse(text: str) -> List[Property]:
    """The rows of SOURCE, in its order."""
    rows = []
    for match in _ROW.finditer(text):
        code, label, answers, modes = match.groups()
        rows.append(Property(int(code, 16), label, _ANSWERS[answers],
                             tuple(_c_number(m) for m in modes.split(",")) if modes.strip() else ()))
    if not rows:
        raise ValueError(f"{SOURCE}: no CAMDB_PROPERTY rows")
    stray = len(_ANY_ROW.findall(text)) - len(rows)
    if stray:
        raise ValueError(f"{SOURCE}: {stray} CAMDB_PROPERTY rows are not in the documented one-line form")
    codes = [row.code for row in rows]
    if codes != sorted(set(codes)):
        raise ValueError(f"{SOURCE}: the codes are not in strictly rising order")
    return rows


def member_name(row: Property) -> str:
    """The member name a label gives: its words in upper case, joined by "_"."""
    name = "_".join(re.findall(r"[A-Za-z0-9]+", row.label)).upper()
    return name if name.isidentifier() and not name.startswith("CODE_") else f"CODE_{row.code:04X}"


def modes_of(rows: Sequence[Property]) -> List[Optional[int]]:
    """The mode values whose answers differ somewhere: None (a null mode pointer),
    then every value some row tells apart, in rising order."""
    return [None, *sorted({mode for row in rows for mode in row.modes})]


def _number(value: Optional[int]) -> str:
    if value is None:
        return "None"
    return f"0x{value:04X}" if value > 255 else str(value)


def _tuple(values: Sequence[Optional[int]]) -> str:
    inner = ", ".join(_number(v) for v in values)
    return f"({inner},)" if len(values) == 1 else f"({inner})"


def generated_block(rows: Sequence[Property]) -> str:
    names = [member_name(row) for row in rows]
    duplicates = {n for n in names if names.count(n) > 1}
    names = [f"CODE_{row.code:04X}" if n in duplicates else n for n, row in zip(names, rows)]
    members = [f"    {name} = 0x{row.code:04X}" for name, row in zip(names, rows)]
    aliases = [f"    CODE_{row.code:04X} = {name}" for name, row in zip(names, rows) if name != f"CODE_{row.code:04X}"]
    table = [f"    PropertyCode.{name}: Property(0x{row.code:04X}, {row.label!r}, Answers.{row.answers.name}, "
             f"{_tuple(row.modes)}),"
             for name, row in zip(names, rows)]
    return "\n".join([
        f"# BEGIN GENERATED from {SOURCE} by `python3 python/tools/registry.py --write`",
        "class PropertyCode(_Code):",
        '    """The vendor property codes the library answers, in code order."""',
        "",
        *members,
        "",
        *aliases,
        "",
        "",
        "# Per code: its label, the functions that answer it and the modes it tells apart.",
        "PROPERTIES: Dict[PropertyCode, Property] = {",
        *table,
        "}",
        "",
        "# The mode values whose answers differ somewhere, None (a null mode pointer) first.",
        f"MODES: Tuple[Optional[int], ...] = {_tuple(modes_of(rows))}",
        "# END GENERATED",
    ])


_BLOCK = re.compile(r"^# BEGIN GENERATED.*?^# END GENERATED", re.S | re.M)


def main(argv: Sequence[str]) -> int:
    if len(argv) != 2 or argv[0] not in ("--check", "--write"):
        print("usage: registry.py --check|--write REPO", file=sys.stderr)
        return 2
    source = Path(argv[1]) / SOURCE
    rows = parse(source.read_text())
    here = Path(__file__)
    text = here.read_text()
    fresh = _BLOCK.sub(lambda _: generated_block(rows), text, count=1)
    if argv[0] == "--write":
        if fresh != text:
            here.write_text(fresh)
        return 0
    if fresh != text:
        print(f"{here}: the property table is stale against {source}; run "
              f"`python3 python/tools/registry.py --write {argv[1]}`", file=sys.stderr)
        return 1
    return 0


# Looked up by value without the cost of an enum call.
CODE_MEMBERS: Dict[int, PropertyCode] = {member.value: member for member in PropertyCode}
# The codes CDGetDevicePropValue answers.
VALUE_CODES: FrozenSet[PropertyCode] = frozenset(c for c, row in PROPERTIES.items() if row.answers & Answers.VALUE)
