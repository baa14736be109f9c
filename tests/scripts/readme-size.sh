#!/usr/bin/env bash
# The README stays a short first page: under 6 kB. Usage: readme-size.sh ROOT
set -euo pipefail
size=$(wc -c < "$1/README.md")
[ "$size" -lt 6144 ] || { echo "README.md is $size bytes, over 6 kB: move the detail into docs/manual"; exit 1; }
