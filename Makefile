# The two commands of the README: `make demo` (the main job) and `make test` (every test).
# Both install what is missing first.

SHELL := /bin/bash
JOBS ?= $(shell nproc)
WINE_ENV := WINEPREFIX=$(CURDIR)/build/win32/wineprefix WINEDEBUG=-all
# The 64-bit DLL's tests run in a 64-bit prefix of their own.
WINE64_ENV := WINEPREFIX=$(CURDIR)/build/win64/wineprefix WINEARCH=win64 WINEDEBUG=-all

.PHONY: all help deps native native-release inspector win32 win64 test test-native test-win32 test-win64 test-answers \
        test-python bench-python python wine-boot wine64-boot demo clean check-contributing test-serve-pressure

all: native win32 win64

# `make help`: every target a reader runs, one line each (tests/make checks that it
# names every phony target of this file).
define HELP_TEXT
The two commands:
  make demo                the inspector built; its tour, two lookups, a served camera, the page
  make test                build every target and run every suite below, then say that all passed
Builds (trees in build/<preset>):
  make native              every native target, Debug with AddressSanitizer and UBSan
  make native-release      the optimised native build (what demo and bench use)
  make inspector           the optimised inspector, its library and camdb-ptpip only
  make win32 / win64       the 32-bit / x64 camdb.dll and its tests, cross-compiled with MinGW-w64
  make all                 native, win32 and win64
  make windows-kit         the developer kits, build/kit/camdb-<version>-windows-{x86,x64}.zip
  make python              the Python wheel, with the library inside, into build/python/
Test suites (make test runs each):
  make test-native         the native suites (ctest preset native)
  make test-win32          the 32-bit DLL's suites under Wine
  make test-win64          the x64 DLL's suites under 64-bit Wine
  make test-answers        every answer of the three builds compared byte for byte
  make test-serve-pressure camdb serve's memory, descriptors and operator view, from outside
  make fuzz-short          each fuzz target for FUZZ_SHORT_SECONDS (20) seconds
  make test-tsan           the API and serve suites under ThreadSanitizer
  make test-python         the Python package's tests, mypy and the README's install lines
  make test-usb            camdb serve --usb read by gphoto2 over USB in a qemu guest
Longer checks (not in make test):
  make fuzz                each fuzz target for FUZZ_SECONDS (300) seconds
  make memcheck            the behaviour suites under valgrind
  make coverage            line and branch coverage of the library
  make check-contributing  CONTRIBUTING's model checklist tried on a throwaway model
Benchmarks (BENCHMARKS.md):
  make bench               every exported function against its floor
  make bench-doc           make bench, its figures and instruction counts into BENCHMARKS.md
  make bench-instructions  instructions per call, counted with callgrind
  make bench-serve         camdb serve's round trips, into BENCHMARKS.md
  make bench-windows       the cases against each camdb.dll under Wine
  make bench-windows-doc   make bench-windows, then its tables into BENCHMARKS.md
  make bench-python        the Python calls against a bare ctypes call
Other:
  make deps                install what is missing (apt-get, npm), as make demo and make test do
  make wine-boot / wine64-boot   start the Wine prefixes the Windows suites run in
  make fuzz-build          build the fuzz targets only
  make clean               remove build/
  make help                this list
endef
export HELP_TEXT
help:
	@echo "$$HELP_TEXT"

deps:
	@bash scripts/install-deps.sh

native: deps
	cmake --preset native >/dev/null
	cmake --build --preset native -j $(JOBS)

native-release: deps
	cmake --preset native-release >/dev/null
	cmake --build --preset native-release -j $(JOBS)

# What `make demo` runs, and only that: the inspector and the library it loads, and
# camdb-ptpip, the client that reads back what camdb serve serves.
DEMO_TARGETS := camdb_cli camdb_ptpip

inspector: deps
	cmake --preset native-release >/dev/null
	cmake --build --preset native-release -j $(JOBS) --target $(DEMO_TARGETS)

win32: deps
	cmake --preset win32 >/dev/null
	cmake --build --preset win32 -j $(JOBS)

# Wine's services start once here, not inside the first test, and a persistent
# wineserver keeps every test from paying the start-up again.
wine-boot:
	mkdir -p build/win32
	$(WINE_ENV) wineboot --init </dev/null >/dev/null 2>&1 || true
	$(WINE_ENV) wineserver -p </dev/null >/dev/null 2>&1 || true

win64: deps
	cmake --preset win64 >/dev/null
	cmake --build --preset win64 -j $(JOBS)

wine64-boot:
	mkdir -p build/win64
	$(WINE64_ENV) wineboot --init </dev/null >/dev/null 2>&1 || true
	$(WINE64_ENV) wineserver -p </dev/null >/dev/null 2>&1 || true

test-native: native
	ctest --preset native </dev/null

test-win32: win32 wine-boot
	ctest --preset win32 </dev/null; status=$$?; $(WINE_ENV) wineserver -k >/dev/null 2>&1; exit $$status

test-win64: win64 wine64-boot
	ctest --preset win64 </dev/null; status=$$?; $(WINE64_ENV) wineserver -k >/dev/null 2>&1; exit $$status

# The developer kits, one archive per architecture (scripts/windows_kit.py):
# build/kit/camdb-<version>-windows-x86.zip and ...-x64.zip.
CAMDB_VERSION := $(shell sed -n 's/^project.camdb VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
.PHONY: windows-kit
windows-kit: win32 win64
	$(PYTHON) scripts/windows_kit.py --build build/win32 --arch x86 --version $(CAMDB_VERSION) --out build/kit
	$(PYTHON) scripts/windows_kit.py --build build/win64 --arch x64 --version $(CAMDB_VERSION) --out build/kit

# Every answer of the three builds byte for byte: the native library, the 32-bit
# and the 64-bit camdb.dll, through camdb dump and the C API's answer sweep
# (tests/answers/). An empty answer would compare equal, so each must hold its start.
ANSWERS := build/answers
test-answers: native-release win32 win64 wine-boot wine64-boot
	rm -rf $(ANSWERS) && mkdir -p $(ANSWERS)
	build/native-release/tests/camdb_answer_sweep $(ANSWERS)/native.txt </dev/null
	$(WINE_ENV) wine build/win32/camdb_answer_sweep.exe $(ANSWERS)/x86.txt </dev/null
	$(WINE64_ENV) wine build/win64/camdb_answer_sweep.exe $(ANSWERS)/x64.txt </dev/null
	$(CAMDB_INSPECTOR) dump >$(ANSWERS)/native.json </dev/null
	$(WINE_ENV) wine build/win32/camdb.exe dump >$(ANSWERS)/x86.json </dev/null
	$(WINE64_ENV) wine build/win64/camdb.exe dump >$(ANSWERS)/x64.json </dev/null
	-@$(WINE_ENV) wineserver -k >/dev/null 2>&1; $(WINE64_ENV) wineserver -k >/dev/null 2>&1
	@for f in native x86 x64; do \
	  head -n 1 $(ANSWERS)/$$f.txt | grep -q '^names status 0 count [1-9]' || { echo "$$f: no answer sweep"; exit 1; }; \
	  grep -q '"format": "camdb-dump/2"' $(ANSWERS)/$$f.json || { echo "$$f: no dump"; exit 1; }; \
	done
	cmp $(ANSWERS)/native.txt $(ANSWERS)/x86.txt
	cmp $(ANSWERS)/native.txt $(ANSWERS)/x64.txt
	cmp $(ANSWERS)/native.json $(ANSWERS)/x86.json
	cmp $(ANSWERS)/native.json $(ANSWERS)/x64.json
	@echo "answers: native, x86 and x64 agree byte for byte ($$(wc -c <$(ANSWERS)/native.txt) bytes of sweep, $$(wc -c <$(ANSWERS)/native.json) of dump)"

# The clock starts when make reads this file; the line comes only when every suite
# passed (make stops at the first that fails).
TEST_STARTED := $(shell date +%s)
TEST_SUITES := test-native test-win32 test-win64 test-answers test-serve-pressure fuzz-short test-tsan test-python \
               test-usb
test: $(TEST_SUITES)
	@elapsed=$$(( $$(date +%s) - $(TEST_STARTED) )); \
	echo "make test: all $(words $(TEST_SUITES)) suites passed ($(TEST_SUITES)) in $$((elapsed / 60)) min $$((elapsed % 60)) s"

# camdb serve measured from outside, in the optimised build: its memory with
# clients that pipeline requests and read nothing, its CPU and log with its
# descriptors exhausted (tests/serve/pressure_test.py; loopback only).
test-serve-pressure: native-release
	$(PYTHON) tests/serve/pressure_test.py --camdb $(CAMDB_INSPECTOR) --gphoto2 </dev/null

# camdb serve --usb read by gphoto2 over dummy_hcd in a qemu guest (tests/usb/usb_vm.py); Debian's
# kernel package is downloaded into USB_VM once and kept there. USB_SEEDS=DIR also writes the usb
# fuzz target's seeds from the gphoto2 session it records; USB_BUILD=native runs the guest on the
# AddressSanitizer and UBSan build instead of the optimised one.
USB_VM := build/usb-vm
USB_SEEDS ?=
USB_BUILD ?= native-release
.PHONY: test-usb
test-usb: $(USB_BUILD)
	$(PYTHON) tests/usb/usb_vm.py --camdb build/$(USB_BUILD)/cli/camdb --work $(USB_VM) \
	  --client build/$(USB_BUILD)/tests/usb/camdb-usb-host-client --floor build/$(USB_BUILD)/tests/usb/camdb-usb-floor \
	  $(if $(USB_SEEDS),--seeds $(USB_SEEDS)) </dev/null

CAMDB_INSPECTOR := build/native-release/cli/camdb

# A narrated host session with a simulated camera, then two inspector calls, then
# a catalogue model served as a PTP/IP camera and read back with camdb-ptpip.
demo: inspector
	$(CAMDB_INSPECTOR) tour
	@echo
	$(CAMDB_INSPECTOR) record "Fennic W8"
	@echo
	$(CAMDB_INSPECTOR) prop "Fennic K6" 0xD00A --mode 4
	@echo
	@bash scripts/serve_demo.sh $(CAMDB_INSPECTOR) build/native-release/serve/camdb-ptpip
	@echo
	@$(CAMDB_INSPECTOR) catalogue --html build/native-release/camdb-catalogue.html >/dev/null
	@echo "The catalogue as a page: $(CURDIR)/build/native-release/camdb-catalogue.html"

clean:
	rm -rf build

# A throwaway model added through CONTRIBUTING.md's files in a scratch copy of the
# tree, then each file left out in turn, with what the native suite says each time
# (several native builds: not part of make test).
check-contributing: deps
	$(PYTHON) scripts/check_contributing.py --jobs $(JOBS) </dev/null

# --- Python (python/): the package camdb over libcamdb.so through ctypes ---
# Debian's python3 packages are /usr/bin/python3's, whatever python3 is first on PATH.
PYTHON := /usr/bin/python3
PYTHON_STAGE := build/python/stage

# The wheel, with the library just built inside, into build/python/. It is built
# from a copy of python/, so that the work tree gets no build files; the package's
# version must be CMake's, and its property table that of include/camdb/properties.h.
python: native-release
	$(PYTHON) python/tools/check_version.py .
	$(PYTHON) python/tools/registry.py --check .
	rm -rf $(PYTHON_STAGE) build/python/camdb-*.whl
	mkdir -p $(PYTHON_STAGE)/src/camdb/lib $(PYTHON_STAGE)/backend
	cp python/pyproject.toml python/README.md $(PYTHON_STAGE)/
	cp python/backend/camdb_backend.py $(PYTHON_STAGE)/backend/
	cp python/src/camdb/*.py python/src/camdb/py.typed $(PYTHON_STAGE)/src/camdb/
	cp "$$(readlink -f build/native-release/libcamdb.so.6)" $(PYTHON_STAGE)/src/camdb/lib/
	PIP_ROOT_USER_ACTION=ignore $(PYTHON) -m pip wheel --quiet --no-build-isolation --no-deps --no-index \
	  --wheel-dir build/python $(PYTHON_STAGE)
	@ls build/python/camdb-*.whl

# The package's tests, against the library and inspector just built and the wheel
# (with the doctests of the package and of python/README.md, and the README's
# install lines in a fresh venv); its type hints checked by mypy in strict mode.
# The timing ratios (marker perf) only from bench-python, as a loaded machine skews them.
test-python: python
	$(PYTHON) -m mypy --strict --no-incremental python/src/camdb python/backend/camdb_backend.py
	CAMDB_LIBRARY=$(CURDIR)/build/native-release/libcamdb.so.6 CAMDB_INSPECTOR=$(CURDIR)/$(CAMDB_INSPECTOR) \
	  $(PYTHON) -m pytest python/tests -p no:cacheprovider -m "not perf" </dev/null

# The package's calls, cold, against one bare ctypes call: the perf tests (raw bytes
# within 3x, decoded within 10x), then the table of BENCHMARKS.md.
bench-python: native-release
	CAMDB_LIBRARY=$(CURDIR)/build/native-release/libcamdb.so.6 CAMDB_INSPECTOR=$(CURDIR)/$(CAMDB_INSPECTOR) \
	  $(PYTHON) -m pytest python/tests -p no:cacheprovider -m perf </dev/null; status=$$?; \
	CAMDB_LIBRARY=$(CURDIR)/build/native-release/libcamdb.so.6 $(PYTHON) python/tests/timing.py; exit $$status

# --- Reliability (RELIABILITY.md): fuzzing, ThreadSanitizer stress, memcheck, coverage ---
FUZZ_TARGETS := live props names decoder serve usb
FUZZ_SECONDS ?= 300
FUZZ_SHORT_SECONDS ?= 20
STRESS_SECONDS ?= 15
VALGRIND := valgrind --error-exitcode=1 --leak-check=full --show-leak-kinds=all \
            --errors-for-leak-kinds=definite,indirect,possible --track-origins=yes --quiet \
            --suppressions=scripts/valgrind-gtest.supp

.PHONY: fuzz fuzz-short fuzz-build test-tsan memcheck coverage

fuzz-build: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))

# Each target for FUZZ_TIME seconds, on its committed seeds and its working corpus
# (fuzz/corpus-work/, not committed); a finding is written to fuzz/corpus-work/artifacts/.
define run-fuzzers
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p fuzz/corpus-work/$$t fuzz/corpus-work/artifacts; \
	  echo "fuzz_$$t: $(1) s"; \
	  build/fuzz/fuzz/fuzz_$$t -max_total_time=$(1) -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
	    -artifact_prefix=fuzz/corpus-work/artifacts/$$t- fuzz/corpus-work/$$t fuzz/seeds/$$t \
	    >fuzz/corpus-work/$$t.log 2>&1 </dev/null || { cat fuzz/corpus-work/$$t.log; \
	    echo "fuzz_$$t: FAILED (output above, also in fuzz/corpus-work/$$t.log)"; exit 1; }; \
	  grep -E 'DONE|stat::number_of_executed_units' fuzz/corpus-work/$$t.log; \
	done
endef

fuzz: fuzz-build
	$(call run-fuzzers,$(FUZZ_SECONDS))

fuzz-short: fuzz-build
	$(call run-fuzzers,$(FUZZ_SHORT_SECONDS))

# The long steps print their summary when they pass and their whole output when
# they fail (scripts/run-quietly.sh); the whole output is kept in build/<preset>/.
QUIETLY := bash scripts/run-quietly.sh
GTEST_SUMMARY := '^\[==========\] .* ran|^\[  PASSED  \]|^\[  SKIPPED \]'

# The public-API suite with ThreadSanitizer; its concurrency stress test runs STRESS_SECONDS.
# Then camdb serve's suite, its 64 clients with fewer round trips each.
test-tsan: deps
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS) --target camdb_api_tests camdb_serve_tests
	@$(QUIETLY) "ThreadSanitizer suite" build/tsan/camdb_api_tests.log $(GTEST_SUMMARY) -- \
	  env CAMDB_STRESS_SECONDS=$(STRESS_SECONDS) TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	  build/tsan/tests/camdb_api_tests
	@$(QUIETLY) "ThreadSanitizer, camdb serve" build/tsan/camdb_serve_tests.log $(GTEST_SUMMARY) -- \
	  env CAMDB_SERVE_LOAD_ROUNDS=300 TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	  build/tsan/tests/serve/camdb_serve_tests

# The behaviour suites under valgrind memcheck, in a build without sanitizers.
memcheck: deps
	cmake --preset memcheck >/dev/null
	cmake --build --preset memcheck -j $(JOBS) --target camdb_api_tests camdb_internal_tests
	@$(QUIETLY) "valgrind, API suite" build/memcheck/camdb_api_tests.log $(GTEST_SUMMARY) -- \
	  $(VALGRIND) build/memcheck/tests/camdb_api_tests
	@$(QUIETLY) "valgrind, internal suite" build/memcheck/camdb_internal_tests.log $(GTEST_SUMMARY) -- \
	  $(VALGRIND) build/memcheck/tests/camdb_internal_tests

# Line and branch coverage of the library's sources, then of camdb serve's, from
# the behaviour suites and the fuzz corpora (committed seeds, and the working
# corpora when present).
coverage: deps
	cmake --preset coverage >/dev/null
	cmake --build --preset coverage -j $(JOBS)
	lcov --quiet --zerocounters --directory build/coverage
	ctest --preset coverage </dev/null
	@for t in $(FUZZ_TARGETS); do \
	  if [ -d fuzz/corpus-work/$$t ] && [ -n "$$(ls fuzz/corpus-work/$$t)" ]; then \
	    build/coverage/fuzz/fuzz_$$t fuzz/corpus-work/$$t </dev/null || exit 1; fi; \
	done
	lcov --quiet --capture --rc lcov_branch_coverage=1 --directory build/coverage \
	  --output-file build/coverage/all.info
	lcov --quiet --rc lcov_branch_coverage=1 --extract build/coverage/all.info \
	  '$(CURDIR)/base/*' '$(CURDIR)/camdata/*' '$(CURDIR)/items/*' '$(CURDIR)/live/*' '$(CURDIR)/props/*' '$(CURDIR)/frame/*' \
	  --output-file build/coverage/library.info
	python3 scripts/coverage_report.py build/coverage/library.info $(CURDIR)
	lcov --quiet --rc lcov_branch_coverage=1 --extract build/coverage/all.info '$(CURDIR)/serve/*' \
	  --output-file build/coverage/serve.info
	python3 scripts/coverage_report.py build/coverage/serve.info $(CURDIR)

# --- Benchmarks (BENCHMARKS.md): every exported function against its floor ---
# The median of BENCH_REPETITIONS runs per case, in the optimised build, the runs of
# all cases interleaved at random so that a busy machine slows a function and its
# floor alike; the Markdown table is written to BENCH_TABLE. BENCH_CPU=N pins the
# run to one CPU.
BENCH_REPETITIONS ?= 9
BENCH_MIN_TIME ?= 0.05
BENCH_TABLE ?= build/native-release/bench/benchmarks.md
BENCH_CPU ?=

.PHONY: bench bench-instructions bench-doc bench-serve bench-windows bench-windows-doc

bench: native-release
	$(if $(BENCH_CPU),taskset -c $(BENCH_CPU)) build/native-release/bench/camdb_bench \
	  --benchmark_repetitions=$(BENCH_REPETITIONS) --benchmark_report_aggregates_only=true \
	  --benchmark_enable_random_interleaving=true --benchmark_min_time=$(BENCH_MIN_TIME) \
	  --markdown=$(BENCH_TABLE) </dev/null

# Instructions per call of chosen pairs, counted with callgrind, as a Markdown table:
# PAIRS='RKGetCamData item 8 of "Fennic H2"; ...' (words of each pair's name in order;
# default: bench/instructions.py's set), BENCH_LIBRARY=path/to/libcamdb.so.6.0.0.9 to
# count another build of the library, BREAKDOWN=1 for where each call's instructions go.
PAIRS ?=
BENCH_LIBRARY ?=
BREAKDOWN ?=
BENCH_INSTRUCTIONS ?= build/native-release/bench/instructions.md
INSTRUCTIONS = $(PYTHON) bench/instructions.py $(if $(BENCH_CPU),--cpu $(BENCH_CPU)) \
  $(if $(BENCH_LIBRARY),--library '$(BENCH_LIBRARY)') $(if $(PAIRS),--pairs '$(PAIRS)')

bench-instructions: native-release
	$(INSTRUCTIONS) $(if $(BREAKDOWN),--breakdown) </dev/null

# camdb serve's round trips (p50, p99, throughput) at 1, 4, 16 and 64 clients against a
# minimal blocking loopback server in the same process; the table into BENCHMARKS.md
# between <!-- bench-serve:begin/end -->.
BENCH_SERVE_TABLE ?= build/native-release/serve/bench-serve.md
BENCH_SERVE_CPU_TABLE ?= build/native-release/serve/bench-serve-one-cpu.md
BENCH_SERVE_CPU ?= 0
bench-serve: native-release
	build/native-release/serve/camdb_bench_serve --markdown $(BENCH_SERVE_TABLE) </dev/null
	build/native-release/serve/camdb_bench_serve --cpu $(BENCH_SERVE_CPU) --markdown $(BENCH_SERVE_CPU_TABLE) </dev/null
	$(PYTHON) bench/update_doc.py BENCHMARKS.md serve=$(BENCH_SERVE_TABLE) serve-one-cpu=$(BENCH_SERVE_CPU_TABLE)

# make bench, then its table with every property call's and stored item's instruction
# counts beside the times into BENCHMARKS.md, between <!-- bench-figures:begin/end -->.
BENCH_FIGURES ?= build/native-release/bench/figures.md
bench-doc: bench
	$(PYTHON) bench/instructions.py --all --beside $(BENCH_TABLE) $(if $(BENCH_CPU),--cpu $(BENCH_CPU)) \
	  >$(BENCH_FIGURES) </dev/null
	$(PYTHON) bench/update_doc.py BENCHMARKS.md figures=$(BENCH_FIGURES)

# The same cases against each camdb.dll under Wine, each beside its floor built by
# the same MinGW-w64 compiler (bench-windows/: Google Benchmark is not packaged for
# MinGW, so a runner of our own: repetitions interleaved at random, medians); the
# tables go to build/win32/bench.md and build/win64/bench.md. Exits non-zero when
# a case is over its budget, after both have run.
BENCH_WINDOWS_REPETITIONS ?= 9
BENCH_WINDOWS_MIN_TIME ?= 0.05
define bench-windows-run
$(if $(BENCH_CPU),taskset -c $(BENCH_CPU)) env $(1) wine build/$(2)/camdb_bench.exe \
  --repetitions=$(BENCH_WINDOWS_REPETITIONS) --min-time=$(BENCH_WINDOWS_MIN_TIME) \
  --markdown=Z:$(CURDIR)/build/$(2)/bench.md </dev/null >build/$(2)/bench.log
endef
bench-windows: win32 win64 wine-boot wine64-boot
	status=0; \
	$(call bench-windows-run,$(WINE_ENV),win32) || status=1; tail -n 1 build/win32/bench.md; \
	$(call bench-windows-run,$(WINE64_ENV),win64) || status=1; tail -n 1 build/win64/bench.md; \
	$(WINE_ENV) wineserver -k >/dev/null 2>&1; $(WINE64_ENV) wineserver -k >/dev/null 2>&1; exit $$status

# make bench-windows, then both tables into BENCHMARKS.md (markers
# <!-- bench-windows-x86:begin/end --> and <!-- bench-windows-x64:begin/end -->).
bench-windows-doc:
	-$(MAKE) bench-windows
	$(PYTHON) bench/update_doc.py BENCHMARKS.md windows-x86=build/win32/bench.md windows-x64=build/win64/bench.md
