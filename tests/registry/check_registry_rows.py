#!/usr/bin/env python3
"""Checks that scripts read every row of the property registry.

usage: check_registry_rows.py SOURCE_ROOT

The expression written beside the table in include/camdb/properties.h must be the
one fuzz/make_seeds.py uses, and it must match every row of the table: a row
written in another form would be left out of what a script reads, silently.
Prints each problem and exits 1; exits 0 when there is none.
"""
import importlib.util
import pathlib
import re
import sys


def check(root):
    header = (root / "include" / "camdb" / "properties.h").read_text()
    sys.dont_write_bytecode = True  # no __pycache__ in the source tree
    location = importlib.util.spec_from_file_location("make_seeds", root / "fuzz" / "make_seeds.py")
    seeds = importlib.util.module_from_spec(location)
    location.loader.exec_module(seeds)

    problems = []
    documented = re.search(r"^ \*   (\^.*)$", header, re.MULTILINE)
    if documented is None:
        problems.append("properties.h: no expression beside the table")
    elif documented.group(1) != seeds.PROPERTY_ROW.pattern:
        problems.append(f"properties.h documents {documented.group(1)!r}, make_seeds.py uses "
                        f"{seeds.PROPERTY_ROW.pattern!r}")
    row = re.compile(seeds.PROPERTY_ROW.pattern)
    codes = []
    for number, line in enumerate(header.splitlines(), 1):
        if not line.lstrip().startswith("CAMDB_PROPERTY("):
            continue
        match = row.match(line)
        if match is None:
            problems.append(f"properties.h:{number}: a row the expression does not read: {line.strip()}")
            continue
        codes.append(int(match.group(1), 16))
        for mode in match.group(4).split(","):
            if mode.strip():
                try:
                    int(mode, 0)
                except ValueError:
                    problems.append(f"properties.h:{number}: mode {mode.strip()!r} is no C number")
    if not codes:
        problems.append("properties.h: no rows")
    if codes != sorted(set(codes)):
        problems.append("properties.h: the rows are not in ascending code order, each code once")
    return problems, len(codes)


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    problems, rows = check(pathlib.Path(argv[1]))
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"{rows} rows, each read by the documented expression")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
