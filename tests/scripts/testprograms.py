"""The test programs of a build folder as its compile_commands.json gives them.

Each folder below tests/ ("app") belongs to the program that compiles most of
its files: its name, the compiler with its arguments (without the outputs and
the source, so any file can be given), the folder it runs in, and the files
of that folder it compiles alone, outside its batches (as paths below tests/).
"""
import argparse
import collections
import json
import os
import pathlib
import re
import shlex

INCLUDE = re.compile(r'^#include "([^"]+)"$', re.M)
# Options that name an output: a syntax check writes none.
OUTPUT_OPTIONS = {"-o", "-c", "-MF", "-MT", "-MQ"}
OUTPUT_FLAGS = {"-MD", "-MMD"}

TestProgram = collections.namedtuple("TestProgram", "name args directory alone")


def parse_arguments(description):
    """The options of a check: BUILD_FOLDER [--jobs N] FILE..., and the build folder's test programs;
    (None, None), the reason printed, when the folder is not configured."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("build", type=pathlib.Path)
    parser.add_argument("files", nargs="*")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    options = parser.parse_intermixed_args()
    if not (options.build / "compile_commands.json").is_file():
        print(f"{options.build}/compile_commands.json is missing: configure the build folder first")
        return None, None
    options.jobs = max(1, options.jobs)
    return options, read_programs(options.build)


def read_programs(build):
    """Maps each test folder to its TestProgram."""
    entries = json.loads((build / "compile_commands.json").read_text(encoding="utf-8"))
    flags, counts = {}, collections.defaultdict(collections.Counter)
    alone = collections.defaultdict(set)
    for entry in entries:
        args = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
        output = args[args.index("-o") + 1] if "-o" in args else ""
        program = re.search(r"CMakeFiles/(test_\w+)\.dir/", output)
        if not program:
            continue
        flags.setdefault(program.group(1), (without_outputs(args), entry["directory"]))
        source = pathlib.Path(entry["directory"], entry["file"])
        # A batch names its files by their path below tests/.
        if "test-batches" in source.parts:
            folders = [name.split("/")[0] for name in INCLUDE.findall(source.read_text(encoding="utf-8"))]
        else:
            folders = [test_folder(source)]
            if folders[0]:
                alone[program.group(1)].add(below_tests(source))
        for folder in filter(None, folders):
            counts[folder][program.group(1)] += 1
    programs = {}
    for folder, count in counts.items():
        name = count.most_common(1)[0][0]
        programs[folder] = TestProgram(name, *flags[name], alone[name])
    return programs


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


def tests_index(path):
    """The index of the last "tests" among the path's folders, or None."""
    parts = pathlib.Path(path).resolve().parts
    if "tests" not in parts[:-1]:
        return None
    return len(parts) - 1 - parts[::-1].index("tests")


def test_folder(path):
    """The folder below tests/ that holds the file, or None."""
    index = tests_index(path)
    parts = pathlib.Path(path).resolve().parts
    return parts[index + 1] if index is not None and index + 2 < len(parts) else None


def below_tests(path):
    """The file's path below tests/ ("app/PageTourTest.cpp")."""
    parts = pathlib.Path(path).resolve().parts
    return "/".join(parts[tests_index(path) + 1:])
