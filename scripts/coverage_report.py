#!/usr/bin/env python3
"""Prints line and branch coverage per source file from an lcov tracefile, then the
lines that no test reached, with their text.

usage: coverage_report.py TRACEFILE [SOURCE_ROOT]
"""
import os
import sys


def read_tracefile(path):
    files = {}
    current = None
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.strip()
            if line.startswith("SF:"):
                current = files.setdefault(line[3:], {"lines": {}, "branches": {}})
            elif line.startswith("DA:") and current is not None:
                number, count = line[3:].split(",")[:2]
                number = int(number)
                current["lines"][number] = current["lines"].get(number, 0) + int(count)
            elif line.startswith("BRDA:") and current is not None:
                number, block, branch, taken = line[5:].split(",")
                key = (int(number), block, branch)
                hits = 0 if taken == "-" else int(taken)
                current["branches"][key] = current["branches"].get(key, 0) + hits
            elif line == "end_of_record":
                current = None
    return files


def ranges(numbers):
    out = []
    for n in sorted(numbers):
        if out and n == out[-1][1] + 1:
            out[-1][1] = n
        else:
            out.append([n, n])
    return ", ".join(str(a) if a == b else f"{a}-{b}" for a, b in out)


def percent(hit, total):
    return "  -   " if total == 0 else f"{100.0 * hit / total:5.1f}%"


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    files = read_tracefile(sys.argv[1])
    root = sys.argv[2] if len(sys.argv) > 2 else os.getcwd()
    rows = []
    totals = [0, 0, 0, 0]
    for path in sorted(files):
        data = files[path]
        lines_total = len(data["lines"])
        lines_hit = sum(1 for c in data["lines"].values() if c > 0)
        br_total = len(data["branches"])
        br_hit = sum(1 for c in data["branches"].values() if c > 0)
        for i, v in enumerate((lines_hit, lines_total, br_hit, br_total)):
            totals[i] += v
        rows.append((os.path.relpath(path, root), lines_hit, lines_total, br_hit, br_total, data))

    width = max([len(r[0]) for r in rows] + [5])
    print(f"{'file':<{width}}  {'lines':>13} {'':>6}  {'branches':>13} {'':>6}")
    for name, lh, lt, bh, bt, _ in rows:
        print(f"{name:<{width}}  {lh:>6}/{lt:<6} {percent(lh, lt)}  {bh:>6}/{bt:<6} {percent(bh, bt)}")
    lh, lt, bh, bt = totals
    print(f"{'total':<{width}}  {lh:>6}/{lt:<6} {percent(lh, lt)}  {bh:>6}/{bt:<6} {percent(bh, bt)}")

    print("\nLines not reached:")
    missed_any = False
    for name, _, _, _, _, data in rows:
        missed = [n for n, c in data["lines"].items() if c == 0]
        if not missed:
            continue
        missed_any = True
        print(f"  {name}: {ranges(missed)}")
        try:
            with open(os.path.join(root, name), encoding="utf-8") as f:
                text = f.read().splitlines()
            for n in sorted(missed):
                if 0 < n <= len(text):
                    print(f"    {n:5}: {text[n - 1].strip()}")
        except OSError:
            pass
    if not missed_any:
        print("  none")

    print("\nBranches never taken (line: untaken of total):")
    missed_any = False
    for name, _, _, _, _, data in rows:
        per_line = {}
        for (number, _, _), hits in data["branches"].items():
            total, untaken = per_line.get(number, (0, 0))
            per_line[number] = (total + 1, untaken + (1 if hits == 0 else 0))
        lines = [f"{n}: {u}/{t}" for n, (t, u) in sorted(per_line.items()) if u > 0]
        if lines:
            missed_any = True
            print(f"  {name}: " + ", ".join(lines))
    if not missed_any:
        print("  none")


if __name__ == "__main__":
    main()
