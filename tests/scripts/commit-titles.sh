#!/usr/bin/env bash
# Every commit since SINCE has a first line of 72 characters at most, so that
# `git log --oneline`, blame views and every tool that shows one line show it
# whole; the why goes in the body. SINCE defaults to the last commit before
# titles were held to that. Usage: commit-titles.sh ROOT [SINCE]
set -euo pipefail
root="$1"
since="${2:-43f71d9b}"
limit=72
git -C "$root" rev-parse --git-dir >/dev/null 2>&1 ||
  { echo "$root is no git checkout: the titles are read from its history"; exit 1; }
git -C "$root" cat-file -e "$since^{commit}" 2>/dev/null ||
  { echo "the history lacks $since (a shallow clone?): fetch it whole to read the titles since"; exit 1; }
long=$(git -C "$root" log --format='%h %s' "$since..HEAD" |
       awk -v limit="$limit" '{ title = substr($0, index($0, " ") + 1) } length(title) > limit { print length(title) ": " $0 }')
if [ -n "$long" ]; then
  echo "these commits' first lines run past $limit characters: give each a short title, a blank line, then the why"
  echo "$long" | cut -c1-120
  exit 1
fi
