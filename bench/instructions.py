#!/usr/bin/env python3
"""Instructions per call of chosen bench pairs, counted with callgrind.

For each pair camdb_bench makes the library's call N times (--calls=N --pair=...)
under callgrind, collecting only inside the exported functions the call names
(--toggle-collect) and dropping what the suite's set-up collected (--zero-before on
the loop); the count over N is the instructions of one call. The pair's floor is
counted the same way, inside the bench's floor functions. Each pair also runs 2N
times, and a per-call count that differs stops the script: a count that is not one
call's would.

  bench/instructions.py 'RKGetCamData item 8 of "Fennic H2"' '0x0001 first row size query'
  bench/instructions.py --library /path/to/libcamdb.so.6.0.0.9 --breakdown ...
  bench/instructions.py --all --beside build/native-release/bench/benchmarks.md

--all counts every property call and stored item (the pairs of the 1.5x budget). --beside takes the table `make bench` wrote
and prints it with each pair's instructions, its floor's and their ratio added to
its row (pairs not counted keep empty cells), and a line of how many counted pairs
are within 1.2x of their floor's instructions.

A pair is named by its full name ("function | input", as --list-pairs prints it) or
by words that appear in that order in exactly one name. --library loads another
libcamdb.so in place of the build tree's (LD_LIBRARY_PATH comes before the bench's
RUNPATH). Prints a Markdown table; --breakdown adds, per pair, callgrind_annotate's
inclusive listing and the instructions by source file.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
from collections import defaultdict

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_BENCH = os.path.join(ROOT, "build", "native-release", "bench", "camdb_bench")
DEFAULT_PAIRS = [
    'RKGetCamData | item 8 of "Fennic H2"',
    'CDGetDevicePropDesc 0xD032 | first row "Fennic K1", full call',
    'CDGetDevicePropDesc 0xD02C | first row "Fennic K1", full call',
    'CDGetDevicePropValue 0xD032 | first row "Fennic K1", full call',
    'CDGetDevicePropDesc 0xD01F | first row "Fennic H1", full call',
    'CDGetDevicePropDesc 0xD02D | first row "Fennic K1", full call',
    'CDGetDevicePropDesc 0x0001 | first row "Fennic K1", size query',
    'CDGetDevicePropDesc 0x0001 | last row "Kivax4i", size query',
    'RKGetCamData | item 3 of "Vela 90, RK W9, Orla 90"',
]
FLOOR_FUNCTIONS = ["bench::floor*"]
SONAME = "libcamdb.so.6"


def words(text):
    return re.findall(r"[A-Za-z0-9]+", text)


def in_order(wanted, have):
    it = iter(have)
    return all(any(w == h for h in it) for w in wanted)


def resolve(selector, names):
    """The one pair name the selector means."""
    if selector in names:
        return selector
    wanted = words(selector)
    found = [n for n in names if in_order(wanted, words(n))]
    if len(found) != 1:
        what = "no pair" if not found else "%d pairs" % len(found)
        listed = "".join("\n  " + n for n in found[:10])
        sys.exit("instructions.py: %s match %r%s" % (what, selector, listed))
    return found[0]


def budgeted_by_floor(function, input_):
    """The pairs the 1.5x budget holds: every property call and stored item. (Record
    makers and the live path allocate, and an allocation's instructions vary from call
    to call.)"""
    return function.startswith("CDGetDeviceProp") or (function == "RKGetCamData" and "live" not in input_)


def exported_functions(function):
    """The exported functions a pair's library side calls: "A + B" -> [A, B]."""
    return [part.split()[0] for part in function.split(" + ")]


class Runner:
    def __init__(self, bench, library, cpu, calls):
        self.bench = bench
        self.calls = calls
        self.cpu = cpu
        self.env = dict(os.environ, LD_BIND_NOW="1")
        self.tmp = tempfile.TemporaryDirectory(prefix="camdb-instructions-")
        if library:
            # The loader looks for the soname; the file may carry the full version.
            os.symlink(os.path.abspath(library), os.path.join(self.tmp.name, SONAME))
            self.env["LD_LIBRARY_PATH"] = self.tmp.name
        self.library = self.loaded_library()

    def command(self, args):
        return (["taskset", "-c", str(self.cpu)] if self.cpu is not None else []) + args

    def loaded_library(self):
        """The libcamdb.so the dynamic linker picks for the bench."""
        env = dict(self.env, LD_TRACE_LOADED_OBJECTS="1")
        out = subprocess.run([self.bench], env=env, capture_output=True, text=True, check=True).stdout
        for line in out.splitlines():
            if line.strip().startswith(SONAME + " =>"):
                return os.path.realpath(line.split("=>")[1].split("(")[0].strip())
        sys.exit("instructions.py: the bench does not load " + SONAME)

    def pairs(self):
        out = subprocess.run(self.command([self.bench, "--list-pairs"]), env=self.env, capture_output=True,
                             text=True, check=True).stdout
        return [tuple(line.split("\t", 1)) for line in out.splitlines()]

    def count(self, pair, toggles, floor, calls):
        """The Ir collected over `calls` calls of the pair, and the callgrind output file."""
        out_file = os.path.join(self.tmp.name, "callgrind.%d.%s" % (calls, "floor" if floor else "library"))
        # PLT entries as functions of their own: skipped, their cost goes to the caller
        # with some of the set-up's left in, and the breakdown would not add up.
        args = ["valgrind", "--tool=callgrind", "--collect-atstart=no", "--zero-before=*makeCalls*",
                "--skip-plt=no", "--callgrind-out-file=" + out_file]
        args += ["--toggle-collect=" + t for t in toggles]
        args += [self.bench, "--calls=%d" % calls, "--pair=" + pair] + (["--floor"] if floor else [])
        run = subprocess.run(self.command(args), env=self.env, capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit("instructions.py: callgrind run failed:\n" + run.stderr[-2000:])
        with open(out_file) as f:
            for line in f:
                if line.startswith("summary:"):
                    return int(line.split()[1]), out_file
        sys.exit("instructions.py: no summary in " + out_file)

    def per_call(self, pair, toggles, floor):
        """Instructions per call, checked against twice the calls; and the N-call output file."""
        once, out_file = self.count(pair, toggles, floor, self.calls)
        twice, _ = self.count(pair, toggles, floor, 2 * self.calls)
        if once * 2 != twice:
            sys.exit("instructions.py: %s: %d calls collected %d, %d calls %d: not a count per call"
                     % (pair, self.calls, once, 2 * self.calls, twice))
        if once % self.calls != 0:
            sys.exit("instructions.py: %s: %d instructions over %d calls" % (pair, once, self.calls))
        return once // self.calls, out_file


def short_path(path):
    parts = path.split("/")
    return "/".join(parts[-2:]) if len(parts) > 1 else path


def by_source_file(out_file, calls):
    """Self instructions per call by source file of the library (inlined code counts to
    its own file); other code (the C library's) by function and object."""
    names = {"fl": {}, "fi": {}, "fe": {}, "fn": {}, "ob": {}}
    costs = defaultdict(int)
    file = fn = obj = ""
    skip_next = False
    with open(out_file) as f:
        for line in f:
            line = line.rstrip("\n")
            m = re.match(r"^(fl|fi|fe|fn|ob)=\((\d+)\)(?: (.*))?$", line)
            if m:
                kind, ident, name = m.groups()
                table = names["fl" if kind in ("fi", "fe") else kind]
                if name is not None:
                    table[ident] = name
                name = table.get(ident, "?")
                if kind == "ob":
                    obj = os.path.basename(name)
                elif kind == "fn":
                    fn = name
                    file = names["fl"].get(fl_ident, "???")
                else:
                    if kind == "fl":
                        fl_ident = ident
                    file = name
                continue
            if line.startswith(("cfl=", "cfi=", "cfn=", "cob=")):
                # A callee's names, which the output also names-compresses.
                m = re.match(r"^c(fl|fi|fn|ob)=\((\d+)\)(?: (.*))?$", line)
                if m and m.group(3) is not None:
                    names["fl" if m.group(1) == "fi" else m.group(1)][m.group(2)] = m.group(3)
                continue
            if line.startswith("calls="):
                skip_next = True  # the next cost line is the call's inclusive cost
                continue
            m = re.match(r"^([+-]?\d+|\*)\s+(\d+)$", line)
            if m:
                if skip_next:
                    skip_next = False
                    continue
                in_library = obj.startswith("libcamdb") and file and file != "???"
                if fn.endswith("[PLT]"):
                    key = "PLT entries"
                else:
                    key = short_path(file) if in_library else "%s (%s)" % (fn, obj)
                costs[key] += int(m.group(2))
    return sorted(((c / calls, k) for k, c in costs.items() if c), reverse=True)


def annotate(out_file):
    # No source annotation: the sources at hand need not be the ones a library was built from.
    run = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--auto=no", out_file], capture_output=True,
                         text=True, check=True)
    lines = run.stdout.splitlines()
    # The function list, from its header line on.
    start = next((i for i, l in enumerate(lines) if l.lstrip().startswith("Ir") and "file:function" in l), 0)
    return "\n".join(l for l in lines[start:] if l.strip() and not l.startswith("--"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("pairs", nargs="*", help="pairs to count (default: a set of property calls and items)")
    parser.add_argument("--pairs", dest="pair_list", help="pairs separated by ';'")
    parser.add_argument("--bench", default=DEFAULT_BENCH, help="the camdb_bench binary")
    parser.add_argument("--library", help="a libcamdb.so to count instead of the build tree's")
    parser.add_argument("--calls", type=int, default=1000, help="calls per count (default 1000)")
    parser.add_argument("--cpu", type=int, help="run pinned to this CPU")
    parser.add_argument("--breakdown", action="store_true", help="where each library call's instructions go")
    parser.add_argument("--all", action="store_true", help="count every property call and stored item")
    parser.add_argument("--beside", help="the table of times (make bench) to add the counts to")
    parser.add_argument("--counts", help="with --beside: take the counts from this script's earlier table")
    args = parser.parse_args()
    if args.counts:
        counts, source = read_counts(args.counts)
        print_beside(args.beside, counts, source, 0)
        return

    selectors = list(args.pairs) + [p.strip() for p in (args.pair_list or "").split(";") if p.strip()]
    runner = Runner(args.bench, args.library, args.cpu, args.calls)
    listed = runner.pairs()
    functions = {f + " | " + i: (f, i) for f, i in listed}
    chosen = ([n for n in functions if budgeted_by_floor(*functions[n])] if args.all
              else [resolve(s, list(functions)) for s in (selectors or DEFAULT_PAIRS)])

    rows, breakdowns, counts = [], [], {}
    for name in chosen:
        function, input_ = functions[name]
        library, out_file = runner.per_call(name, exported_functions(function), floor=False)
        floor, _ = runner.per_call(name, FLOOR_FUNCTIONS, floor=True)
        rows.append("| %s | %s | %d | %d | %.2f |" % (function, input_, library, floor, library / floor if floor else 0))
        counts[(function, input_)] = (library, floor)
        if args.breakdown:
            files = "\n".join("%10.1f  %s" % cost for cost in by_source_file(out_file, args.calls))
            breakdowns.append("### %s\n\nBy source file (self instructions per call):\n\n```text\n%s\n```\n\n"
                              "callgrind_annotate --inclusive=yes, %d calls:\n\n```text\n%s\n```\n"
                              % (name, files, args.calls, annotate(out_file)))

    library = os.path.relpath(runner.library, ROOT) if runner.library.startswith(ROOT + "/") else runner.library
    if args.beside:
        print_beside(args.beside, counts, library, args.calls)
        return
    print("Instructions per call, counted with callgrind over %d calls (checked against %d), of `%s`; "
          "the floor's from the same bench binary.\n" % (args.calls, 2 * args.calls, library))
    print("| Function | Input | instructions per call | floor | x floor |")
    print("|---|---|--:|--:|--:|")
    print("\n".join(rows))
    for b in breakdowns:
        print("\n" + b, end="")


def read_counts(path):
    """The counts of a table this script printed, and its first line."""
    counts = {}
    with open(path) as f:
        text = f.read()
    for line in text.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if line.startswith("|") and len(cells) == 5 and cells[2].isdigit():
            counts[(cells[0], cells[1])] = (int(cells[2]), int(cells[3]))
    return counts, text.splitlines()[0] if text else ""


def print_beside(times_path, counts, library, calls):
    """The table of times with the instruction counts in three more columns."""
    within, over = 0, []
    with open(times_path) as f:
        lines = f.read().splitlines()
    for line in lines:
        cells = [c.strip() for c in line.strip().strip("|").split("|")] if line.startswith("|") else None
        if cells and cells[0] == "Function":
            line += " instructions | floor instructions | x floor instructions |"
        elif cells and set(cells[0]) <= set("-:"):
            line += "--:|--:|--:|"
        elif cells and len(cells) >= 2:
            found = counts.get((cells[0], cells[1]))
            if found is None:
                line += "  |  |  |"
            else:
                mine, floor = found
                ratio = mine / floor if floor else 0
                line += " %d | %d | %.2f |" % (mine, floor, ratio)
                if ratio <= 1.2:
                    within += 1
                else:
                    over.append("%s, %s (%.2fx)" % (cells[0], cells[1], ratio))
        print(line)
    how = (library if not calls else "Instructions per call, counted with callgrind over %d calls (checked against %d), "
           "of `%s`; the floor's from the same bench binary." % (calls, 2 * calls, library))
    print("\n%s %d of %d counted pairs are within 1.2x of their floor's instructions%s"
          % (how, within, within + len(over), "." if not over else "; over it: " + "; ".join(over) + "."))


if __name__ == "__main__":
    main()
