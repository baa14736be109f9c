#!/usr/bin/env python3
"""Compiles test files each alone, syntax only, with the flags of their test program.

A test program compiles its files in batches (CMakeLists.txt), where a file
that lacks an include can borrow it from a file before it: alone, it shows.
The flags are those of the program's entries in the build folder's
compile_commands.json; a file below tests/<folder>/ (of the repository or of
a copy) takes those of the program that compiles tests/<folder>/.

Usage: compile-alone.py BUILD_FOLDER [--jobs N] FILE...
A file of no test program is left out. Exits 1 when a file does not compile
alone, printing its name and the compiler's errors.
"""
import argparse
import collections
import json
import os
import pathlib
import re
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

INCLUDE = re.compile(r'^#include "([^"]+)"$', re.M)
# Options that name an output: a syntax check writes none.
OUTPUT_OPTIONS = {"-o", "-c", "-MF", "-MT", "-MQ"}
OUTPUT_FLAGS = {"-MD", "-MMD"}
# The errors shown of a file; the rest is counted.
SHOWN_LINES = 30


def program_flags(build):
    """Maps each test folder ("app") to the program that compiles most of its files: its name, the
    compiler with its arguments, and the folder it runs in."""
    entries = json.loads((build / "compile_commands.json").read_text(encoding="utf-8"))
    programs, counts = {}, collections.defaultdict(collections.Counter)
    for entry in entries:
        args = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
        output = args[args.index("-o") + 1] if "-o" in args else ""
        program = re.search(r"CMakeFiles/(test_\w+)\.dir/", output)
        if not program:
            continue
        programs.setdefault(program.group(1), (without_outputs(args), entry["directory"]))
        source = pathlib.Path(entry["directory"], entry["file"])
        # A batch names its files by their path below tests/.
        if "test-batches" in source.parts:
            folders = [name.split("/")[0] for name in INCLUDE.findall(source.read_text(encoding="utf-8"))]
        else:
            folders = [test_folder(source)]
        for folder in filter(None, folders):
            counts[folder][program.group(1)] += 1
    owners = {}
    for folder, count in counts.items():
        program = count.most_common(1)[0][0]
        owners[folder] = (program,) + programs[program]
    return owners


def without_outputs(args):
    kept, skip = [], False
    for arg in args:
        if skip:
            skip = False
        elif arg in OUTPUT_OPTIONS:
            skip = True
        elif arg not in OUTPUT_FLAGS:
            kept.append(arg)
    return kept


def test_folder(path):
    """The folder below tests/ that holds the file, or None."""
    parts = pathlib.Path(path).resolve().parts
    if "tests" not in parts[:-1]:
        return None
    index = len(parts) - 1 - parts[::-1].index("tests")
    return parts[index + 1] if index + 2 < len(parts) else None


def compile_alone(path, flags):
    program, args, folder = flags
    result = subprocess.run(args + ["-fsyntax-only", str(pathlib.Path(path).resolve())], cwd=folder,
                            capture_output=True, text=True)
    return program, result.returncode, result.stdout + result.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", type=pathlib.Path)
    parser.add_argument("files", nargs="*")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    options = parser.parse_intermixed_args()
    if not (options.build / "compile_commands.json").is_file():
        print(f"{options.build}/compile_commands.json is missing: configure the build folder first")
        return 2
    folders = program_flags(options.build)
    checked = [(path, folders[test_folder(path)]) for path in options.files if test_folder(path) in folders]
    if not checked:
        print("no file of a test program to compile")
        return 0
    jobs = max(1, options.jobs)
    print(f"compiling {len(checked)} test files alone, {jobs} at a time", flush=True)
    with ThreadPoolExecutor(jobs) as pool:
        results = list(pool.map(lambda item: (item[0],) + compile_alone(*item), checked))
    failed = 0
    for path, program, status, output in results:
        if status != 0:
            failed += 1
            lines = output.rstrip().splitlines()
            print(f"{path} does not compile alone (with the flags of {program}):")
            print("\n".join(lines[:SHOWN_LINES]))
            if len(lines) > SHOWN_LINES:
                print(f"... and {len(lines) - SHOWN_LINES} more lines")
    print(f"{len(checked) - failed} of {len(checked)} test files compile alone")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
