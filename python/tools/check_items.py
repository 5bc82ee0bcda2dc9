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
    """Per method of class Record: the item numbers its body reads. A method reads
    an item when it passes a number to raw_item, or to a method of Record that hands
    its first parameter on to raw_item (directly or through another such method)."""
    found = {}
    constants = {}
    for path in sorted(package.glob("*.py")):
        tree = ast.parse(path.read_text(), str(path))
        for node in ast.walk(tree):
            if isinstance(node, ast.Assign):
                for target in node.targets:
                    if isinstance(target, ast.Name) and isinstance(node.value, ast.Constant):
                        constants[target.id] = node.value.value
                    if isinstance(target, ast.Tuple) and isinstance(node.value, ast.Tuple):
                        for t, v in zip(target.elts, node.value.elts):
                            if isinstance(t, ast.Name) and isinstance(v, ast.Constant):
                                constants[t.id] = v.value
            if isinstance(node, ast.ClassDef) and node.name == "Record":
                methods = [m for m in node.body if isinstance(m, ast.FunctionDef)]
                found.update(record_readers(methods))
    return found, constants


def self_calls(method):
    """(callee, first argument) of every call self.callee(first, ...) in method."""
    for call in ast.walk(method):
        if (isinstance(call, ast.Call) and isinstance(call.func, ast.Attribute)
                and isinstance(call.func.value, ast.Name) and call.func.value.id == "self" and call.args):
            yield call.func.attr, call.args[0]


def record_readers(methods):
    # The methods that hand their first parameter on to an item read, to a fixpoint.
    passing = {"raw_item"}
    changed = True
    while changed:
        changed = False
        for method in methods:
            parameters = [a.arg for a in method.args.args[1:]]
            if method.name in passing or not parameters:
                continue
            for callee, first in self_calls(method):
                if callee in passing and isinstance(first, ast.Name) and first.id == parameters[0]:
                    passing.add(method.name)
                    changed = True
                    break
    found = {}
    for method in methods:
        found[method.name] = {first.value for callee, first in self_calls(method)
                              if callee in passing and isinstance(first, ast.Constant)
                              and isinstance(first.value, int)}
    return found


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
