#!/usr/bin/env bash
# run-quietly.sh NAME LOG SUMMARY -- COMMAND...
# Runs COMMAND with its stdout and stderr into LOG. When it passes, prints only the
# lines of LOG that match the extended regular expression SUMMARY, then where the
# whole log is; when it fails, prints the whole log, then the exit status, and
# exits with it. For the long steps of `make test` (ThreadSanitizer, the fuzzers,
# valgrind), whose full output matters only when they fail.
set -u
if (($# < 5)) || [[ $4 != -- ]]; then
    echo "usage: run-quietly.sh NAME LOG SUMMARY -- COMMAND..." >&2
    exit 2
fi
name=$1 log=$2 summary=$3
shift 4
mkdir -p "$(dirname "$log")"
"$@" >"$log" 2>&1 </dev/null
status=$?
if ((status == 0)); then
    grep -E -- "$summary" "$log" | sed 's/^/  /'
    echo "$name: passed (whole output: $log)"
else
    cat "$log"
    echo "$name: FAILED with exit status $status (output above, also in $log)"
fi
exit "$status"
