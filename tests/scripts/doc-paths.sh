#!/usr/bin/env bash
# Every file or folder a page of the docs names exists. A name counts as a
# path when it is written in backticks with a "/" or a file ending, or is the
# target of a relative link; paths are from the repository's root, or from
# the page for links. Build outputs (build/...) and patterns (<folder>, *)
# are not paths. Usage: doc-paths.sh ROOT PAGE...
set -euo pipefail
root="$1"
shift
status=0
for page in "$@"; do
  [ -f "$root/$page" ] || { echo "$page: no such page"; status=1; continue; }
  while IFS= read -r name; do
    case "$name" in
      build/* | build-* | '~'* | *'<'* | *'*'* | *' '* | *'$'* | *'...'*) continue ;;
    esac
    [ -e "$root/$name" ] || { echo "$page names $name, which does not exist"; status=1; }
  done < <(grep -o '`[^`]*`' "$root/$page" | tr -d '`' | grep -E '/|\.(cpp|h|md|txt|cmake|sh|py)$' || true)
  while IFS= read -r link; do
    case "$link" in
      http://* | https://* | mailto:* | '#'*) continue ;;
    esac
    target="$(dirname "$root/$page")/${link%%#*}"
    [ -e "$target" ] || { echo "$page links to $link, which does not exist"; status=1; }
  done < <(grep -oE '\]\([^)]+\)' "$root/$page" | sed -E 's/^\]\((.*)\)$/\1/' || true)
done
exit $status
