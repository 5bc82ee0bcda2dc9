# The two commands of the README: `make demo` (the main job) and `make test` (every test).
# Both install what is missing first.

SHELL := /bin/bash
JOBS ?= $(shell nproc)
WINE_ENV := WINEPREFIX=$(CURDIR)/build/win32/wineprefix WINEDEBUG=-all

.PHONY: all deps native native-release win32 test test-native test-win32 wine-boot demo clean

all: native win32

deps:
	@bash scripts/install-deps.sh

native: deps
	cmake --preset native >/dev/null
	cmake --build --preset native -j $(JOBS)

native-release: deps
	cmake --preset native-release >/dev/null
	cmake --build --preset native-release -j $(JOBS)

win32: deps
	cmake --preset win32 >/dev/null
	cmake --build --preset win32 -j $(JOBS)

# Wine's services start once here, not inside the first test, and a persistent
# wineserver keeps every test from paying the start-up again.
wine-boot:
	mkdir -p build/win32
	$(WINE_ENV) wineboot --init </dev/null >/dev/null 2>&1 || true
	$(WINE_ENV) wineserver -p </dev/null >/dev/null 2>&1 || true

test-native: native
	ctest --preset native </dev/null

test-win32: win32 wine-boot
	ctest --preset win32 </dev/null; status=$$?; $(WINE_ENV) wineserver -k >/dev/null 2>&1; exit $$status

test: test-native test-win32

CAMDB_INSPECTOR := build/native-release/cli/camdb

# A narrated host session with a simulated camera, then two inspector calls.
demo: native-release
	$(CAMDB_INSPECTOR) tour
	@echo
	$(CAMDB_INSPECTOR) record "Fennic W8"
	@echo
	$(CAMDB_INSPECTOR) prop "Fennic K6" 0xD00A --mode 4

clean:
	rm -rf build
