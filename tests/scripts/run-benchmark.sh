#!/usr/bin/env bash
# Runs a benchmark program and fails when it does: when it ends with a status
# other than 0, or when a benchmark reports an error (SkipWithError), which
# the benchmark library prints as "ERROR OCCURRED" and still ends with 0.
# Usage: run-benchmark.sh PROGRAM [ARGUMENTS...]
set -uo pipefail
output=$("$@" 2>&1)
status=$?
echo "$output"
if [ $status -ne 0 ]; then
  echo "$(basename "$1") ended with status $status"
  exit 1
fi
if errors=$(grep "ERROR OCCURRED" <<<"$output"); then
  printf '%s reported errors:\n%s\n' "$(basename "$1")" "$errors"
  exit 1
fi
