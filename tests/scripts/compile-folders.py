#!/usr/bin/env python3
"""Compiles each folder of test files as one unit, syntax only, with the flags of its test program.

A test program compiles its files in batches fixed by a hash of each file's
path (CMakeLists.txt). When a folder's count of batches changes, all of its
files move, and a file-local name that two files define then breaks the
build of a change that touched neither. All of a folder's files in one unit
find such a clash before the batches move. When the unit fails, the two files
that clash are found: those its first error names, compiled as one; or,
where they do not fail together, the shortest run of the folder's files that
fails, and then the last file before its end that it needs.

Usage: compile-folders.py BUILD_FOLDER [--jobs N] FILE...
Each folder below tests/ that holds one of the files is compiled whole: every
.cpp file below it (of the repository or of a copy), in the order of the
batches, but those its program compiles alone. Exits 1 when a folder does not
compile as one unit, printing the two files that clash and their errors.
"""
import itertools
import os
import pathlib
import re
import resource
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

from testprograms import below_tests, parse_arguments, tests_index, test_folder

# The errors shown of two files that clash; the rest is counted.
SHOWN_LINES = 30
# "file:line:column: error: ..." and its notes.
DIAGNOSTIC = re.compile(r"^(?P<path>[^\s:][^:]*):\d+:(?:\d+:)? (?P<kind>fatal error|error|note):")
# "In file included from file:line," and the "from file:line:" lines under it.
INCLUDED_FROM = re.compile(r"^(?:In file included from|\s+from) (?P<path>[^:]+):(?P<line>\d+)[,:]$")


def folder_files(folder, program):
    """The folder's .cpp files in the order its batches take them, but those compiled alone."""
    return [path for path in sorted(folder.rglob("*.cpp")) if below_tests(path) not in program.alone]


def compile_unit(files, program):
    """Compiles the files as one unit, including each on a line of its own; returns the status and
    the compiler's output."""
    with tempfile.TemporaryDirectory() as scratch:
        unit = pathlib.Path(scratch, "unit.cpp")
        unit.write_text("".join(f'#include "{path}"\n' for path in files), encoding="utf-8")
        result = subprocess.run(program.args + ["-fsyntax-only", str(unit)], cwd=program.directory,
                                capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


def files_of_first_error(output, files):
    """The unit's files that its first error and that error's notes lie in, or are reached from, in
    the order named."""
    by_name = {str(path): path for path in files}
    named, current, in_error = [], None, False
    for line in output.splitlines():
        included = INCLUDED_FROM.match(line)
        if included and included.group("path").endswith("/unit.cpp"):
            current = files[int(included.group("line")) - 1]
            continue
        diagnostic = DIAGNOSTIC.match(line)
        if not diagnostic:
            continue
        if diagnostic.group("kind") != "note":
            if in_error:
                break
            in_error = True
        if in_error:
            path = by_name.get(os.path.normpath(diagnostic.group("path")), current)
            if path is not None and path not in named:
                named.append(path)
    return named


def fails(files, program):
    return compile_unit(files, program)[0] != 0


def shortest_failing_run(files, program):
    """The shortest run of the files that fails as one unit: from the last file before its end that
    it needs to the last file of the shortest failing start."""
    low, high = 1, len(files)
    while low < high:
        middle = (low + high) // 2
        if fails(files[:middle], program):
            high = middle
        else:
            low = middle + 1
    first, until = 0, max(0, high - 2)
    while first < until:
        middle = (first + until + 1) // 2
        if fails(files[middle:high], program):
            first = middle
        else:
            until = middle - 1
    return files[first:high] if high > 1 else files[:1]


def find_clash(files, program, output):
    """The files that fail as one unit, fewest first: two that the first error names, or the ends of
    the shortest failing run, or that run; with their errors."""
    named = files_of_first_error(output, files)
    for pair in itertools.combinations(sorted(named[:3], key=files.index), 2):
        status, pair_output = compile_unit(list(pair), program)
        if status != 0:
            return list(pair), pair_output
    run = shortest_failing_run(files, program)
    ends = [run[0], run[-1]] if len(run) > 1 else run
    status, ends_output = compile_unit(ends, program)
    return (ends, ends_output) if status != 0 else (run, compile_unit(run, program)[1])


def check_folder(folder, program):
    """None when the folder compiles as one unit, else what to print."""
    files = folder_files(folder, program)
    status, output = compile_unit(files, program)
    if status == 0:
        return None
    pair, output = find_clash(files, program, output)
    lines = output.rstrip().splitlines()
    shown = "\n".join(lines[:SHOWN_LINES])
    if len(lines) > SHOWN_LINES:
        shown += f"\n... and {len(lines) - SHOWN_LINES} more lines"
    if len(pair) == 1:
        return f"{shown_path(pair[0])} does not compile alone (with the flags of {program.name}):\n{shown}"
    named = " and ".join(shown_path(path) for path in (pair if len(pair) == 2 else (pair[0], pair[-1])))
    between = "" if len(pair) == 2 else f" with the {len(pair) - 2} files between them"
    return (f"{named} clash: compiled as one{between}, as a batch of {program.name} may hold them, they "
            f"fail (give a file-local name of one a name of its own, or share it from a header):\n{shown}")


def shown_path(path):
    try:
        return str(path.relative_to(pathlib.Path.cwd()))
    except ValueError:
        return str(path)


def main():
    options, programs = parse_arguments(__doc__.splitlines()[0])
    if options is None:
        return 2
    folders = {}
    for path in options.files:
        folder = test_folder(path)
        if folder in programs:
            parts = pathlib.Path(path).resolve().parts
            folders.setdefault(pathlib.Path(*parts[:tests_index(path) + 2]), programs[folder])
    if not folders:
        print("no folder of a test program to compile")
        return 0
    names = ", ".join(shown_path(folder) for folder in folders)
    print(f"compiling {len(folders)} folders of test files, each as one unit, {options.jobs} at a time: {names}", flush=True)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    with ThreadPoolExecutor(options.jobs) as pool:
        results = list(pool.map(lambda item: check_folder(*item), folders.items()))
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    failed = [result for result in results if result]
    for result in failed:
        print(result)
    seconds = after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime
    print(f"{len(folders) - len(failed)} of {len(folders)} folders compile as one unit "
          f"({seconds:.0f} s of processor time)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
