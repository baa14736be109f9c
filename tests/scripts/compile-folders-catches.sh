#!/usr/bin/env bash
# The check of test folders compiled as one unit names the two files that
# clash, though the change touched only another file of their folder, each
# of its four ways, on a folder where another way would name other files:
# - the two its first error names: two files define kRows, and the second
#   of them kColumns as a file between them does, so a run of the folder
#   would end at the later pair;
# - the ends of the shortest run of files that fails, when the first error
#   does not name both sides: a file-scope `using namespace std;` makes a
#   later file's own `count` ambiguous, with a file before, between and
#   after (the error names the later file and the first to include the
#   library);
# - that run whole, when its ends pass as one: a file brings in a namespace
#   that an earlier file fills and a later file clashes with;
# - the two its first error names where that error lies inside a header a
#   file includes (the unit's line that includes the file names it): the
#   header defines kCells as an earlier file does, and kKeys as a file
#   between does, so a run of the folder would end at the later pair.
# It passes the folder once the names differ.
# Usage: compile-folders-catches.sh ROOT BUILD_FOLDER
set -euo pipefail
root="$1"
build="$2"
copy="$(mktemp -d)"
trap 'rm -rf "$copy"' EXIT
folder="$copy/tests/base"
mkdir -p "$folder"
# A test file: its name, what it holds at file scope, and what it checks.
# The standard algorithms stand in for the test framework, which would
# take most of each compiling.
write_test()
{
  printf '#include <algorithm>\n\n%s\n\ninline bool %sHolds() { return %s; }\n' "$2" "${1%Test.cpp}" "$3" \
    >"$folder/$1"
}
# A file of its own constants in an unnamed namespace, each checked.
write_constants_test()
{
  local name="$1" declarations="" checks="true"
  shift
  while [ $# -gt 0 ]; do
    declarations+="constexpr int $1 = $2;"$'\n'
    checks+=" && $1 > 0"
    shift 2
  done
  write_test "$name" $'namespace\n{\n'"$declarations"'} // namespace' "$checks"
}
# From the repository, so that the check names the copy's files by their whole paths.
check() { (cd "$root" && python3 "$root/tests/scripts/compile-folders.py" "$build" --jobs 2 "$folder/TouchedTest.cpp"); }
# Fails unless the check fails, says each of the texts after the first, and
# names no other pair than the one it expects.
expect_clash()
{
  local what="$1" output
  shift
  if output="$(check)"; then
    printf 'the check passed %s:\n%s\n' "$what" "$output"
    exit 1
  fi
  for expected in "$@" "0 of 1 folders compile as one unit"; do
    if ! grep -qF -- "$expected" <<<"$output"; then
      printf 'on %s the check said:\n%s\nwithout: %s\n' "$what" "$output" "$expected"
      exit 1
    fi
  done
  if [ "$(grep -c " clash: compiled as one" <<<"$output")" -ne 1 ]; then
    printf 'on %s the check named more than one pair:\n%s\n' "$what" "$output"
    exit 1
  fi
}

write_test TouchedTest.cpp "" "1 + 1 == 2"
write_constants_test GridRowsTest.cpp kRows 4
write_constants_test KeyColumnsTest.cpp kColumns 2
write_constants_test ListRowsTest.cpp kRows 8 kColumns 3
expect_clash "two files that both define kRows" \
             "$folder/GridRowsTest.cpp and $folder/ListRowsTest.cpp clash: compiled as one, as a batch" "kRows"

write_constants_test ListRowsTest.cpp kListRows 8 kListColumns 3
if ! output="$(check)"; then
  printf 'the check failed the folder once the names differ:\n%s\n' "$output"
  exit 1
fi
rm "$folder"/*Rows*.cpp "$folder/KeyColumnsTest.cpp"

write_test AnchorTest.cpp "" "true"
write_test GridTest.cpp "using namespace std;" "min(1, 2) == 1"
write_test KeysTest.cpp "" "!false"
write_constants_test ListTest.cpp count 3
write_test ZoneTest.cpp "" "1 != 2"
expect_clash "a using directive that makes a later file's name ambiguous" \
             "$folder/GridTest.cpp and $folder/ListTest.cpp clash: compiled as one, as a batch" "count"
rm "$folder/GridTest.cpp" "$folder/ListTest.cpp"

write_test GridTest.cpp $'namespace rows\n{\nconstexpr int kRows = 4;\n}' "rows::kRows == 4"
write_test KeyRowsTest.cpp $'namespace rows\n{\n}\nusing namespace rows;' "true"
write_constants_test ListTest.cpp kRows 8
expect_clash "a namespace that a file between brings in" \
             "$folder/GridTest.cpp and $folder/ListTest.cpp clash: compiled as one with the 2 files between them" \
             "kRows"
rm "$folder/GridTest.cpp" "$folder/KeyRowsTest.cpp" "$folder/ListTest.cpp"

write_constants_test GridCellsTest.cpp kCells 4
write_constants_test PadKeysTest.cpp kKeys 2
printf '#pragma once\n\nnamespace\n{\nconstexpr int kCells = 16;\nconstexpr int kKeys = 4;\n} // namespace\n' \
  >"$folder/PadLayout.h"
write_test PadLayoutTest.cpp '#include "PadLayout.h"' "kCells > kKeys"
expect_clash "a header that defines what an earlier file does" \
             "$folder/GridCellsTest.cpp and $folder/PadLayoutTest.cpp clash: compiled as one, as a batch" \
             "PadLayout.h" "kCells"
