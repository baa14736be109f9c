#!/usr/bin/env bash
# The layer check fails on a copy of the sources where the engine reaches up
# into the program: the LFO including the main UI. Usage: layer-includes-catches.sh ROOT
set -euo pipefail
root="$1"
copy="$(mktemp -d)"
trap 'rm -rf "$copy"' EXIT
mkdir -p "$copy/docs"
cp "$root/docs/ARCHITECTURE.md" "$copy/docs/"
cp -r "$root/src" "$copy/"
sed -i '1i #include "app/MainUI.h"' "$copy/src/audio/LFO.cpp"
if output="$(python3 "$root/tests/scripts/layer-includes.py" "$copy")"; then
  echo "the layer check passed a copy where src/audio/LFO.cpp includes src/app/MainUI.h"
  exit 1
fi
expected="src/audio/LFO.cpp (audio) includes src/app/MainUI.h (app), which the layer table does not allow"
[ "$output" = "$expected" ] || { printf 'the layer check said:\n%s\nexpected:\n%s\n' "$output" "$expected"; exit 1; }
