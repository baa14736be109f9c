#!/usr/bin/env bash
# The check of files that include each other's headers fails on a copy of
# src/base where the disk's files ask the deletable roots again, as they
# did while each called the other. Usage: mutual-includes-catches.sh ROOT
set -euo pipefail
root="$1"
copy="$(mktemp -d)"
trap 'rm -rf "$copy"' EXIT
mkdir -p "$copy/src"
cp -r "$root/src/base" "$copy/src/"
sed -i '1i #include "base/DeletableRoots.h"' "$copy/src/base/DiskFiles.cpp"
if output="$(python3 "$root/tests/scripts/mutual-includes.py" "$copy" src/base)"; then
  echo "the check passed a copy where src/base/DiskFiles.cpp includes src/base/DeletableRoots.h"
  exit 1
fi
expected="src/base/DeletableRoots.cpp includes src/base/DiskFiles.h and src/base/DiskFiles.cpp includes src/base/DeletableRoots.h"
[ "$output" = "$expected" ] || { printf 'the check said:\n%s\nexpected:\n%s\n' "$output" "$expected"; exit 1; }
