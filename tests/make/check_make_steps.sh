#!/usr/bin/env bash
# What the Makefile's steps print and build, for a reader of the log:
# - scripts/run-quietly.sh: a passing step prints its summary lines only, a failing
#   one its whole output and its exit status;
# - the sanitizer and valgrind runs of `make test` and `make memcheck` go through it;
# - `make demo` builds the inspector and the library it loads, not every test and
#   benchmark;
# - ctest's test names, which set the width of its result lines, carry no printed
#   parameter.
#   check_make_steps.sh SOURCE_DIR BINARY_DIR   (BINARY_DIR: a configured Ninja tree)
set -u
source_dir=$1
binary_dir=$2
failures=0
fail() {
    echo "FAIL: $*"
    ((failures++))
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
quietly="$source_dir/scripts/run-quietly.sh"
# Run from inside make test: the parent make's flags are not this one's.
unset MAKEFLAGS MFLAGS MAKELEVEL

# A step of 40 lines, one of them its summary.
step() {
    for i in $(seq 1 40); do echo "line $i"; done
    echo "[  PASSED  ] 40 tests."
    echo "to stderr" >&2
    return "$1"
}
export -f step

out=$(bash "$quietly" "A step" "$scratch/pass.log" '^\[  PASSED  \]' -- bash -c 'step 0')
status=$?
((status == 0)) || fail "a passing step exits $status"
[[ $out == "  [  PASSED  ] 40 tests."$'\n'"A step: passed (whole output: $scratch/pass.log)" ]] ||
    fail "a passing step prints more than its summary:"$'\n'"$out"
[[ $(wc -l <"$scratch/pass.log") -eq 42 ]] || fail "the log of a passing step is not whole"

out=$(bash "$quietly" "A step" "$scratch/fail.log" '^\[  PASSED  \]' -- bash -c 'step 3')
status=$?
((status == 3)) || fail "a failing step exits $status, not 3"
for needle in "line 1" "line 40" "to stderr" "A step: FAILED with exit status 3"; do
    [[ $out == *"$needle"* ]] || fail "a failing step's output lacks \"$needle\""
done

# The long runs of make test and make memcheck, as make would run them.
recipes=$(make --no-print-directory -n -C "$source_dir" test-tsan memcheck JOBS=1 2>&1 | sed -e ':a' -e '/\\$/N; s/\\\n//; ta')
for program in build/tsan/tests/camdb_api_tests build/memcheck/tests/camdb_api_tests \
    build/memcheck/tests/camdb_internal_tests; do
    line=$(grep -F -- "$program" <<<"$recipes" | grep -v -- "--target")
    [[ -n $line ]] || fail "no recipe runs $program"
    [[ $line == *run-quietly.sh* ]] || fail "$program runs without run-quietly.sh: $line"
done

# make demo: the targets of its build, and all they need, hold no test or benchmark.
build=$(make --no-print-directory -n -C "$source_dir" demo JOBS=1 | grep -E '^cmake --build')
if [[ $build != *" --target "* ]]; then
    fail "make demo builds every target: $build"
else
    read -r -a targets <<<"${build##* --target }"
    [[ " ${targets[*]} " == *" camdb_cli "* ]] || fail "make demo does not build the inspector: ${targets[*]}"
    needed=$(ninja -C "$binary_dir" -t inputs "${targets[@]}" 2>&1) || fail "ninja -t inputs: $needed"
    stray=$(grep -E '(^|/)(tests|bench|fuzz)/' <<<"$needed" | head -5)
    [[ -z $stray ]] || fail "make demo builds tests or benchmarks, such as:"$'\n'"$stray"
    steps=$(ninja -C "$binary_dir" -t commands "${targets[@]}" | wc -l)
    all=$(ninja -C "$binary_dir" -t commands | wc -l)
    echo "make demo: ${targets[*]}, $steps of the $all build steps"
fi

# make help names every phony target of the Makefile, each on a line that starts
# with it (or with a sibling it shares a line with: "make win32 / win64").
help=$(make --no-print-directory -s -C "$source_dir" help)
phony=$(sed -e ':a' -e '/\\$/N; s/\\\n//; ta' "$source_dir/Makefile" | sed -n 's/^\.PHONY: *//p' | tr ' ' '\n' | grep -v '^$')
[[ $(wc -l <<<"$phony") -ge 30 ]] || fail "found only $(wc -l <<<"$phony") phony targets in the Makefile"
while read -r target; do
    grep -Eq "^  make ([a-z0-9-]+ / )*$target( |\$)" <<<"$help" || fail "make help does not name $target"
done <<<"$phony"
widest=$(awk '{ print length($0) }' <<<"$help" | sort -n | tail -1)
((widest <= 100)) || fail "make help has a line of $widest characters"

# make test ends, once every suite has passed, on a line that says so.
last=$(make --no-print-directory -n -C "$source_dir" test JOBS=1 2>/dev/null | tail -n 1)
[[ $last == *'echo "make test: all '*' suites passed ('*') in '* ]] || fail "make test ends on no line of its own: $last"

# The names ctest pads its result lines to: what each test tries, no printed
# parameter bytes, so that a result line keeps a normal width.
names=$(ctest --test-dir "$binary_dir" -N | sed -n 's/^ *Test *#[0-9]*: //p')
[[ -n $names ]] || fail "ctest lists no tests in $binary_dir"
printed=$(grep -E 'GetParam|TypeParam|byte object' <<<"$names" | head -3)
[[ -z $printed ]] || fail "test names with their parameter printed:"$'\n'"$printed"
longest=$(awk '{ print length($0) }' <<<"$names" | sort -n | tail -1)
((longest <= 80)) || fail "the longest test name has $longest characters: $(awk 'length($0) > 80' <<<"$names" | head -3)"
echo "ctest: $(wc -l <<<"$names") tests, the longest name $longest characters"

((failures == 0)) && echo "make steps: all passed"
((failures == 0))
