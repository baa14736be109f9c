#!/usr/bin/env bash
# The title check fails on a history whose newest commit has a paragraph for
# a title, and passes one of 72 characters. Usage: commit-titles-catches.sh ROOT
set -euo pipefail
root="$1"
repo="$(mktemp -d)"
trap 'rm -rf "$repo"' EXIT
commit()
{
  git -C "$repo" -c user.name=check -c user.email=check@localhost commit -q --allow-empty -m "$1"
}
git -C "$repo" init -q
commit "The first commit"
since=$(git -C "$repo" rev-parse HEAD)
commit "$(printf '%072d' 0)"
bash "$root/tests/scripts/commit-titles.sh" "$repo" "$since" >/dev/null ||
  { echo "the title check failed a title of exactly 72 characters"; exit 1; }
commit "$(printf '%073d' 0)"
if output=$(bash "$root/tests/scripts/commit-titles.sh" "$repo" "$since"); then
  echo "the title check passed a title of 73 characters"
  exit 1
fi
grep -q "^73: " <<<"$output" || { printf 'the title check did not name the long title:\n%s\n' "$output"; exit 1; }
