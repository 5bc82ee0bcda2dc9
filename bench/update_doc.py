#!/usr/bin/env python3
"""Rewrites marked blocks of a Markdown file in place.

  bench/update_doc.py BENCHMARKS.md figures=build/native-release/bench/benchmarks.md ...

For each NAME=FILE, the text between the lines <!-- bench-NAME:begin --> and
<!-- bench-NAME:end --> becomes FILE's content; the marker lines stay. Each marker
must be there exactly once, begin before end; otherwise nothing is written.
"""

import sys


def replace_block(text, name, content):
    begin, end = "<!-- bench-%s:begin -->\n" % name, "<!-- bench-%s:end -->\n" % name
    if text.count(begin) != 1 or text.count(end) != 1:
        raise ValueError("%s and %s must each be there once, on lines of their own" % (begin.strip(), end.strip()))
    start = text.index(begin) + len(begin)
    stop = text.index(end)
    if stop < start:
        raise ValueError("%s comes before %s" % (end.strip(), begin.strip()))
    if content and not content.endswith("\n"):
        content += "\n"
    return text[:start] + content + text[stop:]


def main(argv):
    if len(argv) < 3 or any("=" not in a for a in argv[2:]):
        sys.exit(__doc__.strip())
    path = argv[1]
    with open(path) as f:
        text = f.read()
    try:
        for block in argv[2:]:
            name, source = block.split("=", 1)
            with open(source) as f:
                text = replace_block(text, name, f.read())
    except (OSError, ValueError) as error:
        sys.exit("update_doc.py: %s: %s" % (path, error))
    with open(path, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main(sys.argv)
