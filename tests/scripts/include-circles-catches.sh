#!/usr/bin/env bash
# The check of circles of includes fails on copies of src/base where a file
# reaches back up: the disk's files asking the deletable roots again, which
# include them (two files, each including the other's header), and the
# commit group including the registry of file systems, which stands above
# it (a longer circle); and on a copy of src/project where the kept versions
# ask the versions from a sync conflict, which stand above them, again.
# Usage: include-circles-catches.sh ROOT
set -euo pipefail
root="$1"
status=0
catch()
{
  local file="$1" include="$2" expected="$3" copy output folder
  folder="src/${file%%/*}"
  copy="$(mktemp -d)"
  mkdir -p "$copy/src"
  cp -r "$root/$folder" "$copy/src/"
  sed -i "1i #include \"$include\"" "$copy/src/$file"
  if output="$(python3 "$root/tests/scripts/include-circles.py" "$copy" "$folder")"; then
    echo "the check passed a copy where src/$file includes src/$include"
    status=1
  elif [ "$output" != "$expected" ]; then
    printf 'where src/%s includes src/%s the check said:\n%s\nexpected:\n%s\n' "$file" "$include" "$output" "$expected"
    status=1
  fi
  rm -rf "$copy"
}
catch base/DiskFiles.cpp base/DeletableRoots.h \
  "src/base/DeletableRoots.cpp includes src/base/DiskFiles.h and src/base/DiskFiles.cpp includes src/base/DeletableRoots.h"
catch base/CommitGroup.cpp base/FileSystemRegistry.h \
  "src/base/CommitGroup.cpp includes src/base/FileSystemRegistry.h and src/base/FileSystemRegistry.cpp includes src/base/FileSystemDisk.h and src/base/FileSystemDisk.cpp includes src/base/CommitGroup.h"
catch project/KeptVersions.cpp project/ConflictVersions.h \
  "src/project/ConflictVersions.h includes src/project/KeptVersions.h and src/project/KeptVersions.cpp includes src/project/ConflictVersions.h"
exit $status
