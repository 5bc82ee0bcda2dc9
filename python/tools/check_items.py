"""Checks the Python package's record items against camdb.h's item list
(CAMDB_ITEMS): every item has a reader on camdb.Record, named after the item's
field in snake case (ModelID: model_id, Item4Kind: item4_kind), that reads that
item's number and no other, and ITEM_FIRST and ITEM_LAST are the list's ends.

usage: python3 python/tools/check_items.py REPO
Prints each problem and exits 1; exits 0 when there is none. It reads the
package's source and imports nothing of it.
"""
import ast
import re
import sys
from pathlib import Path


def documented_expression(header):
    """The expression camdb.h writes beside its item list for scripts to read."""
    found = re.search(r"^ \*   (\^\\s\*CAMDB_ITEM\\\(.*)$", header, re.MULTILINE)
    return re.compile(found.group(1), re.MULTILINE) if found else None


def items(header):
    """(number, field, layout) of every row of CAMDB_ITEMS, in list order."""
    expression = documented_expression(header)
    if expression is None:
        return None
    return [(int(m.group(1)), m.group(3), m.group(4)) for m in expression.finditer(header)]


def snake(field):
    return re.sub(r"(?<=[a-z0-9])(?=[A-Z])", "_", field).lower()


def readers(package):
    """Per method of class Record: the item numbers its body passes to raw_item."""
    found = {}
    constants = {}
    for path in sorted(package.glob("*.py")):
        tree = ast.parse(path.read_text(), str(path))
        for node in ast.walk(tree):
            if isinstance(node, ast.Assign):
                names = [t.id for t in node.targets if isinstance(t, ast.Name)]
                tuples = [t for t in node.targets if isinstance(t, ast.Tuple)]
                if names and isinstance(node.value, ast.Constant):
                    for name in names:
                        constants[name] = node.value.value
                for target in tuples:
                    if isinstance(node.value, ast.Tuple):
                        for t, v in zip(target.elts, node.value.elts):
                            if isinstance(t, ast.Name) and isinstance(v, ast.Constant):
                                constants[t.id] = v.value
            if isinstance(node, ast.ClassDef) and node.name == "Record":
                for member in node.body:
                    if isinstance(member, ast.FunctionDef):
                        numbers = set()
                        for call in ast.walk(member):
                            if (isinstance(call, ast.Call) and isinstance(call.func, ast.Attribute)
                                    and call.func.attr == "raw_item" and call.args
                                    and isinstance(call.args[0], ast.Constant)):
                                numbers.add(call.args[0].value)
                        found[member.name] = numbers
    return found, constants


def check(root):
    header = (root / "include" / "camdb" / "camdb.h").read_text()
    rows = items(header)
    if not rows:
        return ["camdb.h: no item list, or no expression beside it"]
    problems = []
    found, constants = readers(root / "python" / "src" / "camdb")
    for number, field, layout in rows:
        name = snake(field)
        if name not in found:
            problems.append(f"item {number} ({field}, {layout}): camdb.Record has no reader {name}")
        elif found[name] != {number}:
            problems.append(f"item {number} ({field}): camdb.Record.{name} reads item(s) {sorted(found[name])}")
    ends = {"ITEM_FIRST": rows[0][0], "ITEM_LAST": rows[-1][0]}
    for constant, number in ends.items():
        if constant in constants and constants[constant] != number:
            problems.append(f"{constant} is {constants[constant]}, camdb.h's item list gives {number}")
    return problems


def main(argv):
    if len(argv) != 1:
        print("usage: python3 python/tools/check_items.py REPO", file=sys.stderr)
        return 2
    problems = check(Path(argv[0]))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
