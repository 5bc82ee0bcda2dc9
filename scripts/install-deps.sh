#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
# Non-interactive; safe to run again. Needs root (or sudo) only when something is missing.
set -euo pipefail

groups="${1:-all}"   # all | native | win32 | win64 | tools

# python3-venv and mypy: the Python package installed in a fresh venv, its type hints
# checked. python3-jsonschema: the inspector's JSON checked against its schemas; man-db, groff-base
# and mandoc: its manual page rendered and linted; chromium (headless) and tidy: the HTML
# catalogue rendered in a real browser and validated; nodejs and npm: axe-core for that
# browser test (below); libasio-dev: camdb serve's networking, and gphoto2: a PTP/IP
# client no one here wrote, for its end-to-end tests. qemu-system-x86 and busybox-static: the
# virtual machine in which gphoto2 reads camdb serve --usb over dummy_hcd (its kernel is Debian's
# linux-image-amd64, downloaded by the test, not installed); libusb-1.0-0-dev: that test's own client.
native_pkgs=(cmake ninja-build g++ make pkg-config googletest libgtest-dev libgmock-dev libasio-dev gphoto2
             qemu-system-x86 busybox-static libusb-1.0-0-dev
             libbenchmark-dev libcli11-dev nlohmann-json3-dev libfmt-dev
             clang-14 libclang-rt-14-dev llvm-14 valgrind lcov python3
             python3-jsonschema man-db groff-base mandoc
             python3-pytest python3-pip python3-venv mypy
             chromium tidy nodejs)
# clang-cl, lld-link and llvm-dlltool: camdb.lib and the MSVC-ABI hosts.
win32_pkgs=(g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32:i386 clang-14 lld-14 llvm-14)
# The x64 DLL: its toolchain (posix threads, as GoogleTest needs) and 64-bit Wine.
win64_pkgs=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 clang-14 lld-14 llvm-14)

want=()
case "$groups" in
  native) want=("${native_pkgs[@]}") ;;
  win32)  want=("${win32_pkgs[@]}") ;;
  win64)  want=("${win64_pkgs[@]}") ;;
  *)      want=("${native_pkgs[@]}" "${win32_pkgs[@]}" "${win64_pkgs[@]}") ;;
esac
# Debian's npm, unless an npm came with another nodejs build.
if { [ "$groups" = all ] || [ "$groups" = native ]; } && ! command -v npm >/dev/null 2>&1; then want+=(npm); fi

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

install_npm_packages() {
  # axe-core, the accessibility engine the catalogue's browser test runs against the
  # page, pinned by its lockfile and kept beside the test (never in the page).
  case "$groups" in all|native) ;; *) return 0 ;; esac
  local dir
  dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/cpp/cli/browser"
  if [ ! -f "$dir/node_modules/axe-core/axe.min.js" ]; then
    echo "installing npm packages in $dir"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error </dev/null)
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  install_npm_packages
  exit 0
fi

echo "installing: ${missing[*]}"
if [ "$need_i386" -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q </dev/null
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
install_npm_packages
