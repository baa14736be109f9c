#!/usr/bin/env python3
"""Lists every circle of includes among the files of a folder.

A file's header is the header of its name ("DiskFiles.cpp" and "DiskFiles.h"
have "DiskFiles.h"). Where a file of one name includes the header of another,
the first stands above the second; a folder whose files never come back to
one they stand above has an order of layers, and no include runs back up
it. The check names each two files that include each other's headers, and
where a knot of files has none, the shortest circle through its first.
Includes are read as src/ writes them ("base/DiskFiles.h"), or beside the
file.

Usage: include-circles.py ROOT FOLDER...; FOLDER from ROOT ("src/base").
Exits 1 when it lists a circle.
"""
import collections
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def headers_included(folder, src):
    """Per name of the folder: {header name: the file of that name that includes it}."""
    included = collections.defaultdict(dict)
    for path in sorted(folder.iterdir()):
        if path.suffix not in (".h", ".cpp"):
            continue
        included[path.stem]
        for name in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            target = next((t for t in (src / name, folder / name) if t.is_file()), None)
            if target is None or target.parent != folder or target.stem == path.stem:
                continue
            included[path.stem].setdefault(target.stem, path.name)
    return included


def knots(included):
    """The sets of names that reach each other, of two names or more (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(name):
        index[name] = low[name] = len(index)
        stack.append(name)
        on_stack.add(name)
        for other in sorted(included.get(name, {})):
            if other not in index:
                visit(other)
                low[name] = min(low[name], low[other])
            elif other in on_stack:
                low[name] = min(low[name], index[other])
        if low[name] == index[name]:
            knot = set()
            while True:
                member = stack.pop()
                on_stack.discard(member)
                knot.add(member)
                if member == name:
                    break
            if len(knot) > 1:
                found.append(knot)

    sys.setrecursionlimit(10000)
    for name in sorted(included):
        if name not in index:
            visit(name)
    return found


def shortest_circle(included, knot, start):
    """The names of a shortest circle from start back to it, within the knot."""
    came_from = {start: None}
    queue = collections.deque([start])
    while queue:
        name = queue.popleft()
        for other in sorted(included[name]):
            if other == start:
                circle = [name]
                while came_from[circle[-1]] is not None:
                    circle.append(came_from[circle[-1]])
                return list(reversed(circle))
            if other in knot and other not in came_from:
                came_from[other] = name
                queue.append(other)
    return []


def main(root, folders):
    root = pathlib.Path(root)
    circles = []
    for relative in folders:
        folder = root / relative
        if not folder.is_dir():
            print(f"{relative}: no such folder")
            return 1
        included = headers_included(folder, root / "src")
        for knot in knots(included):
            pairs = [[name, other] for name in sorted(knot) for other in sorted(included[name])
                     if name < other and name in included.get(other, {})]
            for names in pairs or [shortest_circle(included, knot, min(knot))]:
                steps = [f"{relative}/{included[name][after]} includes {relative}/{after}.h"
                         for name, after in zip(names, names[1:] + names[:1])]
                circles.append(" and ".join(steps))
    for circle in sorted(circles):
        print(circle)
    return 1 if circles else 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2:]))
