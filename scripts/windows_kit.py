#!/usr/bin/env python3
"""The Windows developer kit of one architecture as a reproducible zip archive.

    windows_kit.py --build build/win64 --arch x64 --version 6.0.0.9 --out build/kit

installs the build tree into <out>/stage-<arch>/camdb-<version>-windows-<arch>/,
adds README-windows.txt (which host takes which files), and writes
<out>/camdb-<version>-windows-<arch>.zip. The archive depends on the installed
bytes only: its entries are sorted, every entry has the same date
(SOURCE_DATE_EPOCH, or 1980-01-01, the earliest a zip holds) and a fixed mode,
and no owner or build path goes into it.
"""

import argparse
import os
import shutil
import subprocess
import sys
import time
import zipfile

ARCHES = {
    "x86": {
        "bits": "32-bit",
        "other": "x64",
        "other_bits": "64-bit",
        "convention": (
            "__stdcall (CAMDB_CALL): the arguments pushed right to left in 4-byte\n"
            "stack slots and removed by the callee. The nine functions are exported\n"
            "by their plain names (not _Name@N) and by ordinals 1-9; camdb.lib and\n"
            "libcamdb.dll.a map the decorated names a caller links against to them.\n"
            "HostCamera's operations are thiscall (`this` in ECX), 4-byte table slots."
        ),
    },
    "x64": {
        "bits": "64-bit",
        "other": "x86",
        "other_bits": "32-bit",
        "convention": (
            "the Microsoft x64 convention, the only one on x64: the first four\n"
            "arguments in RCX, RDX, R8, R9, the rest on the stack above the caller's\n"
            "32-byte home area, removed by the caller; CAMDB_CALL is empty. The nine\n"
            "functions are exported by their plain names and by ordinals 1-9.\n"
            "HostCamera's operations get `this` in RCX, 8-byte table slots."
        ),
    },
}

README = """camdb {version} for {bits} Windows ({arch})

This kit is for {bits} host processes. A {other_bits} process cannot load this
camdb.dll: it takes camdb-{version}-windows-{other}.zip, whose files have the same
names and the same nine functions, which give the same answers.

Which host takes which files:

  every host              bin/camdb.dll          ship it beside the host's .exe
  MSVC, clang-cl          lib/camdb.lib          link it (the MSVC import library)
  MinGW-w64 gcc           lib/libcamdb.dll.a     link it (the MinGW import library)
  CMake projects          lib/cmake/camdb/       find_package(camdb 6 CONFIG), then
                                                 link camdb::camdb: it takes camdb.lib
                                                 or libcamdb.dll.a as the compiler
                                                 needs, and refuses a {other_bits}
                                                 project, naming the {other} kit
  C and C++ hosts         include/camdb/camdb.h  the nine functions (C89, C++98)
                          include/camdb/properties.h  the property codes
  C++ hosts               include/camdb/host_camera.h  HostCamera, the camera
                                                 interface of RKCamDataResetByConnection
  C++20 hosts             include/camdb/*.hpp    the header-only C++ layer, built in
                                                 camdb's own tests with GCC 12 (native
                                                 and MinGW-w64) and Clang 14; not
                                                 checked with MSVC (see below)
  other toolchains        bin/camdb.def          names and ordinals, for an import
                                                 library of their own
  debugging               bin/camdb.dll.debug    camdb.dll's debug information (DWARF),
                                                 found through its debug link; not
                                                 needed to run
  looking inside          bin/camdb.exe          the inspector: camdb --help

Pointing CMake at the kit: unzip it anywhere and give its top folder as a prefix,

  cmake -DCMAKE_PREFIX_PATH=<folder>/{name} ...

which also works when cross-compiling with the MinGW-w64 toolchain files of
camdb's sources (cmake/mingw-w64-i686.cmake, cmake/mingw-w64-x86_64.cmake). A
toolchain file that confines package searches to its sysroot
(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY) ignores such a prefix; name the package
folder itself instead, which works with any toolchain:

  cmake -Dcamdb_DIR=<folder>/{name}/lib/cmake/camdb ...

MSVC: camdb's tests build MSVC-ABI hosts with clang-cl 14 in MSVC mode (/W4 /WX,
C and C++14, both architectures) against lib/camdb.lib and run them. Those
builds have no MSVC standard library, so they check camdb.h, properties.h and
host_camera.h only; the .hpp layer has not been checked with any MSVC version.

Calling convention ({arch}):

{convention}

Every count, code and status is 32 bits on both architectures, and every buffer
layout of camdb.h is in bytes, the same on both; only pointers are 8 bytes on x64.
"""

# The archive's date when SOURCE_DATE_EPOCH does not give one.
EARLIEST_ZIP_DATE = (1980, 1, 1, 0, 0, 0)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the Windows build tree (build/win32 or build/win64)")
    parser.add_argument("--arch", required=True, choices=sorted(ARCHES))
    parser.add_argument("--version", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--cmake", default="cmake")
    args = parser.parse_args()

    name = f"camdb-{args.version}-windows-{args.arch}"
    stage = os.path.join(args.out, f"stage-{args.arch}")
    tree = os.path.join(stage, name)
    shutil.rmtree(stage, ignore_errors=True)
    subprocess.run([args.cmake, "--install", args.build, "--prefix", tree], check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(tree, "README-windows.txt"), "w", encoding="ascii", newline="\r\n") as readme:
        readme.write(README.format(version=args.version, arch=args.arch, name=name, **ARCHES[args.arch]))

    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    date = EARLIEST_ZIP_DATE
    if epoch:
        date = max(EARLIEST_ZIP_DATE, tuple(time.gmtime(int(epoch))[:6]))

    files = []
    for root, dirs, names in os.walk(tree):
        dirs.sort()
        for file_name in names:
            path = os.path.join(root, file_name)
            files.append(os.path.relpath(path, tree).replace(os.sep, "/"))
    files.sort()

    archive = os.path.join(args.out, f"{name}.zip")
    os.makedirs(args.out, exist_ok=True)
    with zipfile.ZipFile(archive + ".part", "w") as zip_file:
        for relative in files:
            info = zipfile.ZipInfo(f"{name}/{relative}", date_time=date)
            info.create_system = 3  # Unix, so that the mode below is what unzip sets
            executable = relative.endswith((".exe", ".dll"))
            info.external_attr = (0o100755 if executable else 0o100644) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(tree, relative), "rb") as source:
                zip_file.writestr(info, source.read(), compresslevel=9)
    os.replace(archive + ".part", archive)
    print(f"{archive}: {len(files)} files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
