"""Exits 1 unless the package's version is CMake's project(VERSION), the source of both."""

import re
import sys
from pathlib import Path

repo = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
cmake = re.search(r"project\(\s*camdb\s+VERSION\s+([0-9.]+)", (repo / "CMakeLists.txt").read_text())
package = re.search(r'__version__\s*=\s*"([^"]+)"', (repo / "python/src/camdb/_version.py").read_text())
if cmake is None or package is None:
    sys.exit("check_version: no version in CMakeLists.txt or python/src/camdb/_version.py")
if cmake.group(1) != package.group(1):
    sys.exit(f"check_version: CMake says {cmake.group(1)}, python/src/camdb/_version.py {package.group(1)}")
