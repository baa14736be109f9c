#!/usr/bin/env bash
# The check of test folders compiled as one unit fails on two files that
# define one file-local name, though the change touched only a third file of
# their folder, and names both; it passes the folder once the names differ.
# Usage: compile-folders-catches.sh ROOT BUILD_FOLDER
set -euo pipefail
root="$1"
build="$2"
copy="$(mktemp -d)"
trap 'rm -rf "$copy"' EXIT
folder="$copy/tests/base"
mkdir -p "$folder"
# A test file whose rows count is a constant of its own.
write_rows_test()
{
  printf '#include <gtest/gtest.h>\n\nnamespace\n{\nconstexpr int %s = %s;\n} // namespace\n\nTEST(%s, AreCounted) { EXPECT_GT(%s, 0); }\n' \
    "$2" "$3" "$4" "$2" >"$folder/$1"
}
write_rows_test GridRowsTest.cpp kRows 4 GridRows
write_rows_test ListRowsTest.cpp kRows 8 ListRows
printf '#include <gtest/gtest.h>\n\nTEST(Touched, Holds) { EXPECT_EQ(1 + 1, 2); }\n' >"$folder/TouchedTest.cpp"
check() { python3 "$root/tests/scripts/compile-folders.py" "$build" --jobs 2 "$folder/TouchedTest.cpp"; }
if output="$(check)"; then
  printf 'the check passed two files that both define kRows:\n%s\n' "$output"
  exit 1
fi
for expected in "$folder/GridRowsTest.cpp and $folder/ListRowsTest.cpp clash" "kRows" \
                "0 of 1 folders compile as one unit"; do
  if ! grep -qF -- "$expected" <<<"$output"; then
    printf 'the check said:\n%s\nwithout: %s\n' "$output" "$expected"
    exit 1
  fi
done
write_rows_test ListRowsTest.cpp kListRows 8 ListRows
if ! output="$(check)"; then
  printf 'the check failed the folder once the names differ:\n%s\n' "$output"
  exit 1
fi
