"""The vendor property codes and the mode values that change their answers.

This module is the package's only copy of that list. The table below is generated
from the repository's list of property codes (SOURCE) and checked against it:

    python3 python/tools/registry.py --check REPO   # exit 1 when the table is stale
    python3 python/tools/registry.py --write REPO   # regenerate the table in place

`make python` runs the check. Until the list gives the codes short names, the
members of PropertyCode are named after their codes (CODE_D00A); names the list
gives later become the members, with the CODE_ names kept as aliases.
"""

from __future__ import annotations

import enum
import re
import sys
from pathlib import Path
from typing import Dict, List, Optional, Sequence, Tuple

# The list the table is generated from, relative to the repository's top.
SOURCE = "cli/known.h"


class _Code(enum.IntEnum):
    def __repr__(self) -> str:
        return f"<PropertyCode.{self.name}: 0x{self.value:04X}>"


# BEGIN GENERATED from cli/known.h by `python3 python/tools/registry.py --write`
class PropertyCode(_Code):
    """The vendor property codes the library answers, in code order."""

    CODE_0001 = 0x0001
    CODE_5A01 = 0x5A01
    CODE_5A02 = 0x5A02
    CODE_D00A = 0xD00A
    CODE_D00C = 0xD00C
    CODE_D00D = 0xD00D
    CODE_D010 = 0xD010
    CODE_D011 = 0xD011
    CODE_D012 = 0xD012
    CODE_D013 = 0xD013
    CODE_D01C = 0xD01C
    CODE_D01D = 0xD01D
    CODE_D01E = 0xD01E
    CODE_D01F = 0xD01F
    CODE_D02C = 0xD02C
    CODE_D02D = 0xD02D
    CODE_D032 = 0xD032
    CODE_D040 = 0xD040
    CODE_D041 = 0xD041
    CODE_D046 = 0xD046
    CODE_D047 = 0xD047
    CODE_D048 = 0xD048
    CODE_D049 = 0xD049


# The mode values whose answers differ somewhere, None (a null mode pointer) first.
MODES: Tuple[Optional[int], ...] = (None, 0, 1, 4, 0x7FFE, 0x7FFF)
# END GENERATED


# ---- generation from SOURCE

_ARRAY = r"inline\s+constexpr\s+[\w:<>]+\s+{name}\[\]\s*=\s*\{{(?P<body>[^}}]*)\}};"


def parse(text: str) -> Tuple[List[int], List[Optional[int]]]:
    """The property codes and mode values that SOURCE lists, in its order."""
    lists = []
    for name in ("kPropertyCodes", "kModes"):
        match = re.search(_ARRAY.format(name=name), text)
        if match is None:
            raise ValueError(f"{SOURCE}: no {name}[] list")
        body = re.sub(r"//[^\n]*", "", match.group("body"))
        lists.append([entry.strip() for entry in body.split(",") if entry.strip()])
    codes = [int(entry, 0) for entry in lists[0]]
    modes = [None if entry == "std::nullopt" else int(entry, 0) for entry in lists[1]]
    return codes, modes


def _number(value: Optional[int]) -> str:
    if value is None:
        return "None"
    return f"0x{value:04X}" if value > 255 else str(value)


def generated_block(codes: Sequence[int], modes: Sequence[Optional[int]]) -> str:
    return "\n".join([
        f"# BEGIN GENERATED from {SOURCE} by `python3 python/tools/registry.py --write`",
        "class PropertyCode(_Code):",
        '    """The vendor property codes the library answers, in code order."""',
        "",
        *(f"    CODE_{code:04X} = 0x{code:04X}" for code in codes),
        "",
        "",
        "# The mode values whose answers differ somewhere, None (a null mode pointer) first.",
        f"MODES: Tuple[Optional[int], ...] = ({', '.join(_number(m) for m in modes)})",
        "# END GENERATED",
    ])


_BLOCK = re.compile(r"# BEGIN GENERATED.*?# END GENERATED", re.S)


def main(argv: Sequence[str]) -> int:
    if len(argv) != 2 or argv[0] not in ("--check", "--write"):
        print("usage: registry.py --check|--write REPO", file=sys.stderr)
        return 2
    source = Path(argv[1]) / SOURCE
    codes, modes = parse(source.read_text())
    here = Path(__file__)
    text = here.read_text()
    fresh = _BLOCK.sub(lambda _: generated_block(codes, modes), text, count=1)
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
