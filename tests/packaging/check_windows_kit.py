#!/usr/bin/env python3
"""packaging_windows_kit: scripts/windows_kit.py run twice on one build tree, into
two places and at two moments, gives the same archive bytes; the archive is the
install tree under one top folder, with the files each host takes and the
README-windows.txt that names them and the other architecture's kit; and a CMake
host, configured with the project's MinGW-w64 toolchain file and nothing but
CMAKE_PREFIX_PATH=<the unzipped kit>, finds the kit's package and builds."""

import argparse
import filecmp
import os
import shutil
import subprocess
import sys
import time
import zipfile

EXPECTED = [
    "README-windows.txt",
    "bin/camdb.def",
    "bin/camdb.dll",
    "bin/camdb.dll.debug",
    "bin/camdb.exe",
    "include/camdb/camdb.h",
    "include/camdb/host_camera.h",
    "include/camdb/properties.h",
    "include/camdb/camdb.hpp",
    "lib/camdb.lib",
    "lib/cmake/camdb/camdbConfig.cmake",
    "lib/cmake/camdb/camdbConfigVersion.cmake",
    "lib/cmake/camdb/camdbTargets.cmake",
    "lib/libcamdb.dll.a",
]
# The PE machine field of camdb.dll and camdb.exe.
MACHINES = {"x86": 0x014C, "x64": 0x8664}


def pe_machine(data: bytes) -> int:
    at = int.from_bytes(data[0x3C:0x40], "little")
    if data[at:at + 4] != b"PE\0\0":
        raise SystemExit("not a PE image")
    return int.from_bytes(data[at + 4:at + 6], "little")


def host_found_kit(args: argparse.Namespace, kit: str) -> None:
    """Configures and builds the host against the unzipped kit the way README-windows.txt
    says, with the toolchain file that confines package searches to the MinGW root."""
    build = os.path.join(args.work, "host")
    configure = [args.cmake, "-S", args.host_source, "-B", build, "-G", args.generator,
                 f"-DCMAKE_MAKE_PROGRAM={args.make_program}", f"-DCMAKE_TOOLCHAIN_FILE={args.toolchain}",
                 f"-DCMAKE_PREFIX_PATH={kit}", "-DCMAKE_BUILD_TYPE=Release",
                 "-DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF", "-DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF"]
    env = dict(os.environ)
    env.pop("CMAKE_PREFIX_PATH", None)
    configured = subprocess.run(configure, env=env, capture_output=True, text=True)
    if configured.returncode:
        raise SystemExit(f"a host given CMAKE_PREFIX_PATH={kit} and {args.toolchain} was not configured:\n"
                         f"{configured.stdout}{configured.stderr}")
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        found = [line.strip() for line in cache if line.startswith("camdb_DIR:")]
    wanted = os.path.join(kit, "lib", "cmake", "camdb")
    if found != [f"camdb_DIR:PATH={wanted}"]:
        raise SystemExit(f"find_package(camdb) took {found}, not the kit's {wanted}")
    built = subprocess.run([args.cmake, "--build", build], env=env, capture_output=True, text=True)
    if built.returncode:
        raise SystemExit(f"the host did not build against the kit:\n{built.stdout}{built.stderr}")


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--arch", required=True, choices=sorted(MACHINES))
    parser.add_argument("--version", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--toolchain", required=True, help="the MinGW-w64 toolchain file of this architecture")
    parser.add_argument("--host-source", required=True, help="the CMake host project (tests/packaging/host)")
    parser.add_argument("--generator", required=True)
    parser.add_argument("--make-program", required=True)
    args = parser.parse_args()

    shutil.rmtree(args.work, ignore_errors=True)
    name = f"camdb-{args.version}-windows-{args.arch}"
    archives = []
    for run, where in enumerate(["first", "second/deeper"]):
        if run:
            time.sleep(2.1)  # a zip's clock ticks in 2-second steps
        out = os.path.join(args.work, where)
        env = dict(os.environ)
        env.pop("SOURCE_DATE_EPOCH", None)
        subprocess.run([sys.executable, args.script, "--build", args.build, "--arch", args.arch, "--version",
                        args.version, "--out", out, "--cmake", args.cmake], check=True, env=env)
        archives.append(os.path.join(out, f"{name}.zip"))
    if not filecmp.cmp(archives[0], archives[1], shallow=False):
        raise SystemExit(f"two runs gave different archives: {archives}")

    with zipfile.ZipFile(archives[0]) as kit:
        names = kit.namelist()
        if names != sorted(names):
            raise SystemExit("the entries are not in order")
        outside = [n for n in names if not n.startswith(name + "/")]
        if outside:
            raise SystemExit(f"entries outside {name}/: {outside}")
        inside = {n[len(name) + 1:] for n in names}
        missing = [f for f in EXPECTED if f not in inside]
        if missing:
            raise SystemExit(f"the kit lacks {missing}; it holds {sorted(inside)}")
        for binary in ("bin/camdb.dll", "bin/camdb.exe"):
            machine = pe_machine(kit.read(f"{name}/{binary}"))
            if machine != MACHINES[args.arch]:
                raise SystemExit(f"{binary} is for machine {machine:#06x}, not {args.arch}")
        readme = kit.read(f"{name}/README-windows.txt").decode("ascii")
        other = "x64" if args.arch == "x86" else "x86"
        for needle in (f"({args.arch})", f"camdb-{args.version}-windows-{other}.zip", "lib/camdb.lib",
                       "lib/libcamdb.dll.a", "bin/camdb.dll", "find_package(camdb 6 CONFIG)",
                       f"-DCMAKE_PREFIX_PATH=<folder>/{name} ", f"-Dcamdb_DIR=<folder>/{name}/lib/cmake/camdb "):
            if needle not in readme:
                raise SystemExit(f"README-windows.txt does not say {needle!r}:\n{readme}")
        dates = {info.date_time for info in kit.infolist()}
        if dates != {(1980, 1, 1, 0, 0, 0)}:
            raise SystemExit(f"entry dates {dates}, not the fixed one")
        unzipped = os.path.join(args.work, "unzipped")
        kit.extractall(unzipped)
    host_found_kit(args, os.path.join(unzipped, name))
    print(f"{name}.zip: {len(names)} files, the same bytes from two runs; "
          "a CMake host found it through CMAKE_PREFIX_PATH")
    return 0


if __name__ == "__main__":
    sys.exit(main())
