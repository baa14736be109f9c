#!/usr/bin/env python3
"""Lists every two files of a folder that include each other's headers.

A file's header is the header of its name ("DiskFiles.cpp" and "DiskFiles.h"
have "DiskFiles.h"). Where a file of one name includes the header of another
and a file of that other name includes the first one's header, the two call
into each other: neither can be understood, changed or tested below the
other, and the folder has no order of layers left. Includes are read as
"<folder's library>/<name>.h", as src/ writes them, or beside the file.

Usage: mutual-includes.py ROOT FOLDER...; FOLDER from ROOT ("src/base").
Exits 1 when it lists a pair.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def headers_included(folder, src):
    """Per name of the folder: {header name: the file of that name that includes it}."""
    included = {}
    for path in sorted(folder.iterdir()):
        if path.suffix not in (".h", ".cpp"):
            continue
        for name in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            target = next((t for t in (src / name, folder / name) if t.is_file()), None)
            if target is None or target.parent != folder or target.stem == path.stem:
                continue
            included.setdefault(path.stem, {}).setdefault(target.stem, path.name)
    return included


def main(root, folders):
    root = pathlib.Path(root)
    pairs = []
    for relative in folders:
        folder = root / relative
        if not folder.is_dir():
            print(f"{relative}: no such folder")
            return 1
        included = headers_included(folder, root / "src")
        for name, headers in sorted(included.items()):
            for other, by in sorted(headers.items()):
                back = included.get(other, {}).get(name)
                if back and name < other:
                    pairs.append(f"{relative}/{by} includes {relative}/{other}.h and "
                                 f"{relative}/{back} includes {relative}/{name}.h")
    for pair in pairs:
        print(pair)
    return 1 if pairs else 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2:]))
