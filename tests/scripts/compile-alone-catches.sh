#!/usr/bin/env bash
# The check of test files compiled alone fails on a file that uses a type
# whose header it never includes, as a batch would let it when a file before
# it includes the header, and passes the same file with the include.
# Usage: compile-alone-catches.sh ROOT BUILD_FOLDER
set -euo pipefail
root="$1"
build="$2"
copy="$(mktemp -d)"
trap 'rm -rf "$copy"' EXIT
mkdir -p "$copy/tests/base"
body='
TEST(Rect, HoldsItsEdges)
{
    const cRect rect{1.0f, 2.0f, 3.0f, 4.0f};
    EXPECT_EQ(rect.GetSize().X, 2.0f);
}'
printf '#include <gtest/gtest.h>\n\n#include "base/Math.h"\n%s\n' "$body" >"$copy/tests/base/WithIncludeTest.cpp"
printf '#include <gtest/gtest.h>\n%s\n' "$body" >"$copy/tests/base/MissingIncludeTest.cpp"
if output="$(python3 "$root/tests/scripts/compile-alone.py" "$build" --jobs 2 \
                     "$copy/tests/base/WithIncludeTest.cpp" "$copy/tests/base/MissingIncludeTest.cpp")"; then
  printf 'the check passed a file that does not include base/Math.h:\n%s\n' "$output"
  exit 1
fi
for expected in "$copy/tests/base/MissingIncludeTest.cpp does not compile alone (with the flags of test_base):" \
                "cRect" "1 of 2 test files compile alone"; do
  if ! grep -qF -- "$expected" <<<"$output"; then
    printf 'the check said:\n%s\nwithout: %s\n' "$output" "$expected"
    exit 1
  fi
done
