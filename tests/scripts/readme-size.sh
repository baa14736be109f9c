#!/usr/bin/env bash
# A first page stays short: the README under 6 kB, or the page and limit
# given. Usage: readme-size.sh ROOT [PAGE BYTES]
set -euo pipefail
page="${2:-README.md}"
limit="${3:-6144}"
size=$(wc -c < "$1/$page")
[ "$size" -lt "$limit" ] || { echo "$page is $size bytes, not under $limit: move the detail into the pages below it"; exit 1; }
