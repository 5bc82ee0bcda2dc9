#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
# Non-interactive; safe to run again. Needs root (or sudo) only when something is missing.
set -euo pipefail

groups="${1:-all}"   # all | native | win32 | tools

# python3-venv and mypy: the Python package installed in a fresh venv, its type hints
# checked. python3-jsonschema: the inspector's JSON checked against its schemas; man-db, groff-base
# and mandoc: its manual page rendered and linted; chromium (headless) and tidy: the HTML
# catalogue rendered in a real browser and validated; libasio-dev: camdb serve's networking,
# and gphoto2: a PTP/IP client no one here wrote, for its end-to-end tests.
native_pkgs=(cmake ninja-build g++ make pkg-config googletest libgtest-dev libgmock-dev libasio-dev gphoto2
             libbenchmark-dev libcli11-dev nlohmann-json3-dev libfmt-dev
             clang-14 libclang-rt-14-dev llvm-14 valgrind lcov python3
             python3-jsonschema man-db groff-base mandoc
             python3-pytest python3-pip python3-venv mypy
             chromium tidy)
# clang-cl, lld-link and llvm-dlltool: camdb.lib and the MSVC-ABI hosts.
win32_pkgs=(g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32:i386 clang-14 lld-14 llvm-14)

want=()
case "$groups" in
  native) want=("${native_pkgs[@]}") ;;
  win32)  want=("${win32_pkgs[@]}") ;;
  *)      want=("${native_pkgs[@]}" "${win32_pkgs[@]}") ;;
esac

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

need_i386=0
missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
    case "$p" in *:i386) need_i386=1 ;; esac
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
if [ "$need_i386" -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q </dev/null
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
