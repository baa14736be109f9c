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
import pathlib
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

from testprograms import parse_arguments, test_folder

# The errors shown of a file; the rest is counted.
SHOWN_LINES = 30


def compile_alone(path, program):
    result = subprocess.run(program.args + ["-fsyntax-only", str(pathlib.Path(path).resolve())],
                            cwd=program.directory, capture_output=True, text=True)
    return program.name, result.returncode, result.stdout + result.stderr


def main():
    options, folders = parse_arguments(__doc__.splitlines()[0])
    if options is None:
        return 2
    checked = [(path, folders[test_folder(path)]) for path in options.files if test_folder(path) in folders]
    if not checked:
        print("no file of a test program to compile")
        return 0
    print(f"compiling {len(checked)} test files alone, {options.jobs} at a time", flush=True)
    with ThreadPoolExecutor(options.jobs) as pool:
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
