#!/usr/bin/env python3
"""Adds three throwaway catalogue models the way CONTRIBUTING.md says, in a scratch
copy of the tree, and shows what the suites that read the tests' fixture say: first
with every step of the checklist done, then with one step left out at a time.

usage: check_contributing.py [--jobs N] [--suites native,python,msvc] [--keep]

The steps are CONTRIBUTING.md's list (file and table, read by
tests/contributing/check_checklist.py); the lines each model takes in each table are
written out below, as a contributor would write them:

- "Lumo T5", a plain still camera (one name, listed);
- "Lumo Q8", a still camera with alias names, which the model-name list holds with
  its model name;
- "Lumo C4, Lumo D4", a video camera under a combined name, whose joined names the
  list holds (and which takes the further steps of a combined name).

The suites: native (ctest --preset native), python (make test-python) and msvc (the
MSVC-ABI hosts of the win32 preset under Wine, ctest -R msvc). Prints, per run and
suite, whether the build passed, the tests that failed, and for each failed test the
first line of its output that names one of the models.
"""
import argparse
import os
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

MODELS_H = "camdata/models.h"
FIXTURE = "tests/support/expected_catalogue.h"
TABLES_HPP = "include/camdb/property_tables.hpp"

# What each model adds to each table of the checklist, line by line.
MODELS = {
    "Lumo T5": {
        (MODELS_H, "kModels"): [
            '    {{0x70333060, "Lumo T5", "", 2, 0, 1, kS9, 1, 0x1F00, kNoArea, 0x3, 0x0, 110, 0, 0, kE6, "341"},',
            "     kModelName, 3, kListJ, 0x0101, 0, kEstimateSet6},",
        ],
        (FIXTURE, "kCatalogue"): [
            '    {0x70333060, "Lumo T5", "", 9, 6, {0, 0, 0, 0}, 2, 1, 0, 1, 0x1F00, 0x3, 0x0, 110, 0, 0, false},',
        ],
        (FIXTURE, "kModelNames"): ['    "Lumo T5",'],
        (FIXTURE, "kRowFacts"): [
            '    {"Lumo T5", 0, 3, 0, \'J\', {0x77, 0, 0x9F, 0}, 0x0101, 0, 6, 0x70333060},',
        ],
    },
    "Lumo Q8": {
        (MODELS_H, "kModels"): [
            '    {{0x70333061, "Lumo Q8", "Lumo Q8 EU,Lumo Q8 US", 2, 0, 1, kS3, 0, 0x1F00, kNoArea, 0x0, 0x0, 110, 0, 0, kE15, "342"},',
            "     kModelAndAliasNames, 0, kListT, 0, 0, kEstimateSet15},",
        ],
        (FIXTURE, "kCatalogue"): [
            '    {0x70333061, "Lumo Q8", "Lumo Q8 EU,Lumo Q8 US", 3, 15, {0, 0, 0, 0}, 2, 0, 0, 1, 0x1F00, 0x0, 0x0, 110, 0, 0, false},',
        ],
        (FIXTURE, "kModelNames"): ['    "Lumo Q8",', '    "Lumo Q8 EU",', '    "Lumo Q8 US",'],
        (FIXTURE, "kRowFacts"): [
            f'    {{"{key}", 0, 0, 0, \'T\', {{0x77, 0, 0x9F, 0}}, 0, 0, 15, 0x70333061}},'
            for key in ("Lumo Q8", "Lumo Q8 EU", "Lumo Q8 US")
        ],
    },
    "Lumo C4, Lumo D4": {
        (MODELS_H, "kModels"): [
            '    {{0x70333062, "Lumo C4, Lumo D4", "", 2, 0, 1, kS18, 0, 0x1F00, kNoArea, 0x0, 0x0, 110, 0, 0, kE14, "L51 NTSC"},',
            "     kJoinedNames, 0, kListS, 0, 0, kEstimateSet14},",
        ],
        (FIXTURE, "kCatalogue"): [
            '    {0x70333062, "Lumo C4, Lumo D4", "", 18, 14, {0, 0, 0, 0}, 2, 0, 0, 1, 0x1F00, 0x0, 0x0, 110, 0, 0, true},',
        ],
        (FIXTURE, "kModelNames"): ['    "Lumo C4",', '    "Lumo D4",'],
        (FIXTURE, "kRowFacts"): [
            f'    {{"{key}", 0, 0, 0, \'S\', {{0x77, 0, 0x9F, 0}}, 0, 0, 14, 0x70333062}},'
            for key in ("Lumo C4", "Lumo D4", "Lumo C4, Lumo D4")
        ],
        (TABLES_HPP, "tableGaps"): ['    {"Lumo C4, Lumo D4", detail::tables::kD032, detail::tables::kCombinedName},'],
    },
}
# What a failed test's output names a model by: its names and its model ID.
MARKS = {"Lumo T5": ["Lumo T5", "0x70333060"], "Lumo Q8": ["Lumo Q8", "0x70333061"],
         "Lumo C4, Lumo D4": ["Lumo C4", "Lumo D4", "0x70333062"]}

WINE_ENV = {"WINEPREFIX": "build/win32/wineprefix", "WINEDEBUG": "-all"}


def add_lines(text, table, lines):
    """text with `lines` appended to the body of `table[] = {...};`."""
    head = re.search(r"\b" + re.escape(table) + r"\[\] = \{\n", text)
    if head is None:
        raise SystemExit(f"no table {table}")
    end = text.index("\n};", head.end()) + 1
    return text[:end] + "".join(line + "\n" for line in lines) + text[end:]


def run(command, cwd, log, env=None):
    with open(log, "w") as out:
        return subprocess.run(command, cwd=cwd, stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                              env=None if env is None else {**os.environ, **env}).returncode


# Fetched by scripts/install-deps.sh (make check-contributing runs it first), not
# tracked: linked into the scratch copy, so that the browser test runs there too.
FETCHED = ["tests/cpp/cli/browser/node_modules"]


def tracked_copy(scratch):
    for name in FETCHED:
        if (ROOT / name).is_dir():
            (scratch / name).parent.mkdir(parents=True, exist_ok=True)
            (scratch / name).symlink_to(ROOT / name)
    files = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"], cwd=ROOT,
                           check=True, capture_output=True).stdout.split(b"\0")
    for name in files:
        if name and (ROOT / name.decode()).is_file():
            target = scratch / name.decode()
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(ROOT / name.decode(), target)


def naming_line(output):
    for line in output.splitlines():
        for model, marks in MARKS.items():
            if any(mark.lower() in line.lower() for mark in marks):
                return model, line.strip()
    return None, None


def build_errors(log):
    lines = [l for l in log.read_text().splitlines() if ("error" in l or "static assertion" in l) and "/usr/" not in l]
    return lines[:6]


# Each suite: how to build it, how to run its tests, and how to run one test alone.
def suites(jobs):
    return {
        "native": ([["cmake", "--preset", "native"], ["cmake", "--build", "--preset", "native", "-j", str(jobs)]],
                   ["ctest", "--preset", "native", "-j", str(jobs), "--output-on-failure"],
                   lambda test: ["ctest", "--preset", "native", "-R", "^" + re.escape(test) + "$", "--output-on-failure"],
                   None),
        "python": ([["cmake", "--preset", "native-release"],
                    ["cmake", "--build", "--preset", "native-release", "-j", str(jobs)]],
                   ["make", "--no-print-directory", "test-python", f"JOBS={jobs}"],
                   lambda test: ["/usr/bin/python3", "-m", "pytest", test, "-p", "no:cacheprovider", "-q"],
                   {"CAMDB_LIBRARY": "build/native-release/libcamdb.so.6", "CAMDB_INSPECTOR": "build/native-release/cli/camdb"}),
        "msvc": ([["cmake", "--preset", "win32"], ["cmake", "--build", "--preset", "win32", "-j", str(jobs)],
                  ["make", "--no-print-directory", "wine-boot"]],
                 ["ctest", "--preset", "win32", "-R", "msvc", "--output-on-failure"],
                 lambda test: ["ctest", "--preset", "win32", "-R", "^" + re.escape(test) + "$", "--output-on-failure"],
                 WINE_ENV),
    }


def report(label, suite, tree, jobs, logs):
    builds, tests, alone, env = suites(jobs)[suite]
    stem = re.sub(r"\W+", "-", f"{label}-{suite}")
    for i, command in enumerate(builds):
        build_log = logs / f"{stem}.build{i}.log"
        if run(command, tree, build_log, env) != 0:
            print(f"   {suite}: the build stops:")
            for line in build_errors(build_log):
                print("     " + line.replace(str(tree) + "/", ""))
            return
    test_log = logs / f"{stem}.test.log"
    status = run(tests, tree, test_log, env)
    if suite == "msvc":
        run(["wineserver", "-k"], tree, logs / "wineserver.log", env)
    log = test_log.read_text(errors="replace")
    if suite == "python":
        failed = sorted(set(re.findall(r"^FAILED (\S+)", log, re.MULTILINE)))
        if status != 0 and not failed:
            failed = ["make test-python"]
    else:
        failed = re.findall(r"^\s*\d+ - (\S+) \((?:Failed|SEGFAULT|Subprocess aborted|Timeout)\)", log, re.MULTILINE)
    if not failed:
        print(f"   {suite}: passes")
        return
    print(f"   {suite}: {len(failed)} test(s) fail:")
    for test in failed:
        output = log
        if test != "make test-python":  # alone, so that its output is its own
            one = logs / f"{stem}.{re.sub(r'[^A-Za-z0-9]+', '-', test)}.log"
            run(alone(test), tree, one, env)
            output = one.read_text(errors="replace")
        model, line = naming_line(output)
        print(f"     {test}" + (f"  names {model}: {line[:160]}" if model else "  (names no model)"))
    if suite == "msvc":
        run(["wineserver", "-k"], tree, logs / "wineserver.log", env)


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--suites", default="native,python,msvc")
    parser.add_argument("--keep", action="store_true", help="keep the scratch copy")
    options = parser.parse_args(argv)
    chosen = options.suites.split(",")
    steps = check_checklist.model_files(ROOT) or []
    combined = check_checklist.model_files(ROOT, "model-files-combined") or []
    problems = check_checklist.check(ROOT)
    for name, model in MODELS.items():
        if set(model) != set(steps + (combined if ", " in name else [])):
            problems.append("scripts/check_contributing.py: the models' lines are not for CONTRIBUTING.md's steps")
    if problems:
        print("\n".join(sorted(set(problems))))
        return 1
    scratch = pathlib.Path(tempfile.mkdtemp(prefix="camdb-check-contributing-"))
    logs = scratch / "logs"
    logs.mkdir()
    tree = scratch / "tree"
    tracked_copy(tree)
    print(f"scratch copy: {tree}; models: " + "; ".join(MODELS) + "; steps: " +
          ", ".join(f"{path} {table}" for path, table in steps))
    steps += combined
    pristine = {path: (tree / path).read_text() for path, _ in steps}
    for left_out in [None] + steps:
        texts = dict(pristine)
        for step in steps:
            if step != left_out:
                for model in MODELS.values():
                    if step in model:
                        texts[step[0]] = add_lines(texts[step[0]], step[1], model[step])
        for path, text in texts.items():
            (tree / path).write_text(text)
        label = "every step" if left_out is None else f"without {left_out[0]} {left_out[1]}"
        print(f"== {label}")
        for suite in chosen:
            report(label, suite, tree, options.jobs, logs)
    if not options.keep:
        shutil.rmtree(scratch)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
