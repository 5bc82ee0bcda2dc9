#!/usr/bin/env python3
"""Checks CONTRIBUTING.md's list of the files a new catalogue model is added in.

usage: check_checklist.py SOURCE_ROOT

The list stands between <!-- model-files:begin --> and <!-- model-files:end -->,
one table row per file: the file, then the table a model takes its lines in; the
further steps of a combined model name stand between <!-- model-files-combined:begin -->
and its end marker, in the same form. Each
file must exist and define that table, so that the checklist cannot name a file or
table that has moved; scripts/check_contributing.py adds its throwaway model through
exactly these files. Prints each problem and exits 1; exits 0 when there is none.
"""
import pathlib
import re
import sys

ROW = re.compile(r"^\| `([^`]+)` \| `(\w+)` \| .+ \|$")


def model_files(root, marker="model-files"):
    """[(path, table)] of the checklist, in its order; None when it has no list. The
    marker "model-files-combined" names the further steps of a combined name."""
    text = (root / "CONTRIBUTING.md").read_text()
    found = re.search(r"<!-- %s:begin -->\n(.*?)<!-- %s:end -->" % (marker, marker), text, re.DOTALL)
    if found is None:
        return None
    return [(m.group(1), m.group(2)) for line in found.group(1).splitlines() if (m := ROW.match(line))]


def defines(text, table):
    return re.search(r"\b" + re.escape(table) + r"\[\] = \{", text) is not None


def check(root):
    files = model_files(root)
    if not files:
        return ["CONTRIBUTING.md: no list of the files a model is added in (model-files markers)"]
    problems = []
    if len(files) > 4:
        problems.append(f"CONTRIBUTING.md lists {len(files)} files for a new model; at most four")
    for path, table in files + (model_files(root, "model-files-combined") or []):
        source = root / path
        if not source.is_file():
            problems.append(f"CONTRIBUTING.md: {path} is no file of the tree")
        elif not defines(source.read_text(), table):
            problems.append(f"CONTRIBUTING.md: {path} defines no table {table}")
    return problems


def main(argv):
    if len(argv) != 1:
        print("usage: check_checklist.py SOURCE_ROOT", file=sys.stderr)
        return 2
    problems = check(pathlib.Path(argv[0]))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
