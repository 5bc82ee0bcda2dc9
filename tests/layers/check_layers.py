#!/usr/bin/env python3
"""Checks that the library's folders, and the programs over it, include each other in
one direction only.

usage: check_layers.py SOURCE_ROOT [LIBRARY_SOURCE...]

Every #include of a file in a layer folder must name a file of its own folder or
of a folder the layer map below lets it use; the library sources the build
compiles (given after the root) must all lie in a layer folder, so that a new
folder cannot escape the check. Prints each include that breaks the rule, with
its file and line, and exits 1; exits 0 when there is none.
"""
import os
import re
import sys

# The layer map: what each folder may include besides its own files. The exports
# sit over the item queries, the live record builder and the property dispatch;
# those three over the record and the catalogue, and never over each other;
# everything over the byte-level base. "api" stands for the C API headers below;
# the public headers include only each other.
LAYERS = {
    "frame": {"items", "live", "props", "camdata", "base", "api"},
    "items": {"camdata", "base", "api"},
    "live": {"camdata", "base", "api"},
    "props": {"camdata", "base", "api"},
    "camdata": {"base", "api"},
    "base": {"api"},
    "include/camdb": set(),
    # The programs over the library: camdb serve, and the inspector that hosts it.
    # Both reach the library through the public headers alone, never a library
    # folder, and serve never reaches back into the inspector.
    "serve": {"include/camdb"},
    "cli": {"include/camdb", "serve"},
}

# The folders whose files are no part of the library: the public headers and the
# programs over them. The build's library sources lie elsewhere.
OUTSIDE_THE_LIBRARY = {"include/camdb", "serve", "cli"}

# The public headers that the library implements: its C API, the host camera
# interface and the property registry. The C++ layer (camdb.hpp) sits on top of
# that API, not under it.
API_HEADERS = {"include/camdb/camdb.h", "include/camdb/host_camera.h", "include/camdb/properties.h"}

# Where a quoted include is looked for after the including file's own folder, as
# the build's include paths give it: the source root, then the public headers.
INCLUDE_ROOTS = ["", "include"]

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(relative):
    """The layer of a path relative to the root, or None outside every layer."""
    best = None
    for layer in LAYERS:
        if relative == layer or relative.startswith(layer + "/"):
            if best is None or len(layer) > len(best):
                best = layer
    return best


def resolve(root, including, target, quoted):
    """The included file relative to the root, or None when it lies outside the
    source tree (a system header) or does not exist."""
    folders = []
    if quoted:
        folders.append(os.path.dirname(os.path.join(root, including)))
    folders += [os.path.join(root, r) for r in INCLUDE_ROOTS]
    for folder in folders:
        candidate = os.path.normpath(os.path.join(folder, target))
        if os.path.isfile(candidate):
            relative = os.path.relpath(candidate, root).replace(os.sep, "/")
            return None if relative.startswith("../") else relative
    return None


def may_use(layer, relative):
    used = layer_of(relative)
    if used == layer or used in LAYERS[layer]:
        return True
    return relative in API_HEADERS and "api" in LAYERS[layer]


def describe(layer):
    return "the C API headers" if layer == "api" else layer + "/"


def check_file(root, relative):
    layer = layer_of(relative)
    problems = []
    with open(os.path.join(root, relative), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            quoted, target = match.group(1) == '"', match.group(2)
            spelled = f'"{target}"' if quoted else f"<{target}>"
            resolved = resolve(root, relative, target, quoted)
            if resolved is None:
                if quoted:
                    problems.append(f"{relative}:{number}: #include {spelled} names no file of the tree")
                continue
            if may_use(layer, resolved):
                continue
            used = layer_of(resolved)
            where = f"{used}/" if used else "outside the library's layers"
            if resolved != target:
                where += f" ({resolved})"
            may = ", ".join(["its own files"] + [describe(l) for l in sorted(LAYERS[layer])])
            problems.append(
                f"{relative}:{number}: #include {spelled} reaches {where}, but {layer}/ may include only {may}")
    return problems


def layer_files(root):
    for layer in LAYERS:
        top = os.path.join(root, layer)
        for folder, _, names in os.walk(top):
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def check(root, library_sources=()):
    """Every problem found, as printable lines, and the number of files checked."""
    problems = []
    for source in library_sources:
        relative = os.path.relpath(os.path.abspath(source), os.path.abspath(root)).replace(os.sep, "/")
        if layer_of(relative) is None or layer_of(relative) in OUTSIDE_THE_LIBRARY:
            problems.append(f"{relative}: a library source outside every layer folder")
    files = sorted(set(layer_files(root)))
    for relative in files:
        problems += check_file(root, relative)
    return problems, len(files)


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    problems, checked = check(argv[1], argv[2:])
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} problem(s) with the layer map", file=sys.stderr)
        return 1
    print(f"{checked} files: every include points down the layer map")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
