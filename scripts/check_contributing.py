#!/usr/bin/env python3
"""Adds a throwaway catalogue model the way CONTRIBUTING.md says, in a scratch copy
of the tree, and shows what the native suite says: first with every file of the
checklist, then with one file left out at a time.

usage: check_contributing.py [--jobs N] [--keep]

The files and tables are those of CONTRIBUTING.md's list (read by
tests/contributing/check_checklist.py). The model's lines are copied from those of
"Fennic K8" in each table, under the name "Lumo T5", the model ID 0x70333060 and the
product code "399": a plain model of the every-model family, appended at the end of
each table. Prints, per run, whether the build passed, the tests that failed, and
for each failed test whether its output names the model.
"""
import argparse
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "contributing"))
sys.dont_write_bytecode = True
import check_checklist  # noqa: E402

NAME, MODEL_ID, PRODUCT = "Lumo T5", "0x70333060", "399"
TEMPLATE_NAME, TEMPLATE_ID, TEMPLATE_PRODUCT = "Fennic K8", "0x01170000", "332"
# The fixture keeps the record and the listed names beside the row facts.
EXTRA_TABLES = {"tests/support/expected_catalogue.h": ["kCatalogue", "kModelNames"]}


def table_span(text, table):
    """(start, end) of the body of `table[] = {...};` in text."""
    head = re.search(r"\b" + re.escape(table) + r"\[\] = \{\n", text)
    if head is None:
        raise SystemExit(f"no table {table}")
    end = text.index("\n};", head.end())
    return head.end(), end + 1


def add_model(text, table):
    """text with the model's line appended to `table`, made from the template's line."""
    start, end = table_span(text, table)
    body = text[start:end]
    template = next((line for line in body.splitlines() if f'"{TEMPLATE_NAME}"' in line), None)
    if template is None:
        raise SystemExit(f"{table}: no line of {TEMPLATE_NAME}")
    line = template.replace(f'"{TEMPLATE_NAME}"', f'"{NAME}"').replace(TEMPLATE_ID, MODEL_ID)
    line = line.replace(f'"{TEMPLATE_PRODUCT}"', f'"{PRODUCT}"')
    return text[:end] + line + "\n" + text[end:]


def run(command, cwd, log):
    with open(log, "w") as out:
        return subprocess.run(command, cwd=cwd, stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL).returncode


# Fetched by scripts/install-deps.sh (make check-contributing runs it first), not
# tracked: linked into the scratch copy, so that the browser test runs there too.
FETCHED = ["tests/cpp/cli/browser/node_modules"]


def tracked_copy(scratch):
    for name in FETCHED:
        if (ROOT / name).is_dir():
            (scratch / name).parent.mkdir(parents=True, exist_ok=True)
            (scratch / name).symlink_to(ROOT / name)
    files = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"], cwd=ROOT, check=True, capture_output=True).stdout.split(b"\0")
    for name in files:
        if not name:
            continue
        source = ROOT / name.decode()
        if source.is_file():
            target = scratch / name.decode()
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(source, target)


def report(label, tree, jobs, logs):
    stem = re.sub(r"\W+", "-", label)
    build_log, test_log = logs / f"{stem}.build.log", logs / f"{stem}.test.log"
    print(f"== {label}")
    if run(["cmake", "--build", "--preset", "native", "-j", str(jobs)], tree, build_log) != 0:
        errors = [l for l in build_log.read_text().splitlines()
                  if ("error" in l or "In instantiation of" in l) and "/usr/bin/" not in l]
        # A failed check of the model sheet names the key in its instantiation.
        errors = [re.sub(r"In instantiation of .*SheetKey<\d+>\{(\"[^\"]*\")\}.*", r"the check of the sheet's key \1", l)
                  for l in errors]
        print("   the build stops:")
        for line in errors[:6]:
            print("     " + line.replace(str(tree) + "/", ""))
        return
    run(["ctest", "--preset", "native", "-j", str(jobs), "--output-on-failure"], tree, test_log)
    log = test_log.read_text()
    failed = re.findall(r"^\s*\d+ - (\S+) \(Failed\)", log, re.MULTILINE)
    if not failed:
        print("   the native suite passes")
        return
    print(f"   {len(failed)} test(s) fail:")
    for test in failed:
        # Alone, so that its output is its own.
        alone = logs / (stem + "." + re.sub(r"\W+", "-", test) + ".log")
        run(["ctest", "--preset", "native", "-R", "^" + re.escape(test) + "$", "--output-on-failure"], tree, alone)
        output = alone.read_text()
        named = NAME in output or MODEL_ID.lower() in output.lower()
        lines = [l.strip() for l in output.splitlines() if NAME in l or MODEL_ID.lower() in l.lower()]
        print(f"     {test}" + (f"  names the model: {lines[0][:150]}" if named else "  (does not name the model)"))


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--keep", action="store_true", help="keep the scratch copy")
    options = parser.parse_args(argv)
    files = check_checklist.model_files(ROOT)
    problems = check_checklist.check(ROOT)
    if problems:
        print("\n".join(problems))
        return 1
    scratch = pathlib.Path(tempfile.mkdtemp(prefix="camdb-check-contributing-"))
    logs = scratch / "logs"
    logs.mkdir()
    tree = scratch / "tree"
    tracked_copy(tree)
    print(f"scratch copy: {tree}; model \"{NAME}\", {MODEL_ID}; files: " + ", ".join(p for p, _ in files))
    pristine = {path: (tree / path).read_text() for path, _ in files}
    edited = {}
    for path, table in files:
        text = pristine[path]
        for extra in EXTRA_TABLES.get(path, []):
            text = add_model(text, extra)
        edited[path] = add_model(text, table)
    if run(["cmake", "--preset", "native"], tree, logs / "configure.log") != 0:
        print((logs / "configure.log").read_text())
        return 1
    status = 0
    for left_out in [None] + [path for path, _ in files]:
        for path, _ in files:
            (tree / path).write_text(pristine[path] if path == left_out else edited[path])
        report("every file" if left_out is None else f"without {left_out}", tree, options.jobs, logs)
    if not options.keep:
        shutil.rmtree(scratch)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
