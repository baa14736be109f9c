#!/usr/bin/env python3
"""Lists every GoogleTest body that checks nothing of its own.

A body checks something when it holds an assertion (EXPECT_..., ASSERT_...,
FAIL(), ADD_FAILURE()) or calls a check: a helper of the tests named for
what it does (Expect..., Check..., Assert..., Verify...), or a helper that
calls one. An assertion inside any other helper (a fixture's Start or Open,
a LoadSample) is a guard of the set-up, not the test's own check: a body that
only sets up, draws a picture or runs code to see it not crash can fail only
by crashing, and is listed.

Usage: every-test-asserts.py TESTS_FOLDER; exits 1 when it lists a body.
"""
import pathlib
import re
import sys

# (EXPECT|ASSERT)_NO_FATAL_FAILURE checks only what the call inside it checks.
ASSERTION = re.compile(r"\b((EXPECT|ASSERT)_(?!NO_FATAL_FAILURE)\w+|FAIL|ADD_FAILURE|ADD_FAILURE_AT|GTEST_FAIL)\s*\(")
CHECK_NAME = re.compile(r"^(Expect|Check|Assert|Verify)[A-Z0-9_]")
TEST = re.compile(r"\b(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\s*\(\s*(\w+)\s*,\s*(\w+)\s*\)")
# A function or method definition: its name, its parameters, its qualifiers, then its body.
DEFINITION = re.compile(r"\b(\w+)\s*\(([^()]|\([^()]*\))*\)\s*(const\s*|override\s*|noexcept\s*|final\s*|->\s*[\w:<>&*\s]+?)*\{")
CALL = re.compile(r"\b(\w+)\s*[(<]")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
NOT_FUNCTIONS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "alignof", "decltype",
                 "TEST", "TEST_F", "TEST_P", "TYPED_TEST", "TYPED_TEST_P"}


def strip(text):
    """Blanks comments and the insides of string and character literals, keeping line breaks."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif text.startswith('R"', i) and not (i and (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + re.sub(r"[^\n]", " ", text[i + 2:j]))
            i = j
        elif c in "\"'" and not (c == "'" and i and text[i - 1].isalnum()):  # not a digit separator
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (j - i - 1) + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def body_at(text, brace):
    """The text from the brace at `brace` to its match."""
    depth = 0
    for j in range(brace, len(text)):
        if text[j] == "{":
            depth += 1
        elif text[j] == "}":
            depth -= 1
            if depth == 0:
                return text[brace:j + 1]
    return text[brace:]


def visible_files(path, root, raw):
    """The file, the test headers it includes (through each other) and the sources beside them."""
    seen, todo = [], [path]
    while todo:
        current = todo.pop()
        if current in seen or current not in raw:
            continue
        seen.append(current)
        sibling = current.with_suffix(".cpp")
        if current.suffix == ".h" and sibling in raw:
            todo.append(sibling)
        for name in INCLUDE.findall(raw[current]):
            for folder in (current.parent, root, root / "support", root / "audio", root / "midi"):
                if folder / name in raw:
                    todo.append(folder / name)
                    break
    return seen


def definitions(text):
    """The bodies of the functions and methods a source defines, by name."""
    found = {}
    for m in DEFINITION.finditer(text):
        if m.group(1) not in NOT_FUNCTIONS:
            found.setdefault(m.group(1), []).append(body_at(text, m.end() - 1))
    return found


def checks_of(helpers):
    """The helpers that check: named as checks, or calling one."""
    checks = {name for name in helpers if CHECK_NAME.match(name)}
    while True:
        grown = {name for name, bodies in helpers.items()
                 if name not in checks and any(call in checks for b in bodies for call in CALL.findall(b))}
        if not grown:
            return checks
        checks |= grown


def main(folder):
    root = pathlib.Path(folder)
    raw = {p: p.read_text(errors="replace") for p in sorted(root.rglob("*")) if p.suffix in (".cpp", ".h")}
    stripped = {p: strip(text) for p, text in raw.items()}
    defined = {p: definitions(text) for p, text in stripped.items()}
    silent = []
    for path, text in stripped.items():
        tests = [(text.count("\n", 0, m.start()) + 1, f"{m.group(2)}.{m.group(3)}",
                  body_at(text, text.find("{", m.end()))) for m in TEST.finditer(text)]
        if not tests:
            continue
        helpers = {}
        for visible in visible_files(path, root, raw):
            for name, bodies in defined[visible].items():
                helpers.setdefault(name, []).extend(bodies)
        checks = checks_of(helpers)
        silent += [(path, line, name) for line, name, body in tests
                   if not ASSERTION.search(body) and not any(call in checks for call in CALL.findall(body))]
    for path, line, name in silent:
        print(f"{path}:{line}: {name} checks nothing of its own: assert what it shows, or call a helper "
              "named Expect..., Check..., Assert... or Verify... that does")
    return 1 if silent else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "tests"))
