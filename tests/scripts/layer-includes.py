#!/usr/bin/env python3
"""Lists every include in src/ that the layer table of the architecture page
does not allow.

The table's rows name a library, its folders in backticks and what it may
include. A cell reads as clauses split by ";": library names ("mixer",
"mixer pages", "mixer and its pages", "their engine", "everything",
"nothing of ours (...)"), a header named in backticks ("the sample
relocators (`src/project/SampleRelocator.h`)"), or "<outside libraries> only
in `<folder>`", which keeps those libraries' headers in that folder. A
library may include what it names and everything those may include. Each
folder of engine pages is a library of its own, "<engine> pages", whose
engine is the library of the folder above it.

A file belongs to the library of the longest folder that holds it; an
include is looked up under src/, then beside the file. A cell the script
cannot read fails it, so the page and the check cannot part ways.

Usage: layer-includes.py ROOT; exits 1 when it lists an include.
"""
import pathlib
import re
import sys

# How the outside libraries a cell may keep to a folder show in an include.
# POSIX has no header of its own to tell it by, so it is not checked.
OUTSIDE_HEADERS = {
    "SDL": re.compile(r"^SDL2?/|^SDL[_.]"),
    "ALSA": re.compile(r"^alsa/"),
    "OpenGL": re.compile(r"^GL/"),
    "POSIX": None,
}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
ROW = re.compile(r"^\|([^|]*)\|([^|]*)\|([^|]*)\|\s*$")
TICKED = re.compile(r"`([^`]+)`")


class TableError(Exception):
    pass


def read_table(page):
    """The rows under the "may include" header: (name, folders, cell)."""
    rows, inside = [], False
    for line in page.read_text(encoding="utf-8").splitlines():
        match = ROW.match(line)
        if not match:
            if inside:
                break
            continue
        name, folders, cell = (part.strip() for part in match.groups())
        if cell == "may include":
            inside = True
        elif inside and not set(name) <= {"-"}:
            rows.append((name, [f.rstrip("/") for f in TICKED.findall(folders)], cell))
    if not rows:
        raise TableError(f"{page}: no table with a \"may include\" column")
    return rows


def split_names(text):
    return [w.strip() for w in re.split(r",|\band\b", text) if w.strip()]


class Layers:
    def __init__(self, rows):
        self.folders = {}  # folder -> library
        self.cells = {}  # library -> cell
        for name, folders, cell in rows:
            if not folders:
                raise TableError(f"the row of {name} names no folder")
            for folder in folders:
                self.folders[folder] = name
            self.cells[name] = cell
        # Each folder of engine pages is a library of its own.
        for name, folders, cell in rows:
            if len(folders) > 1:
                del self.cells[name]
                for folder in folders:
                    engine = self.library_of(folder.rsplit("/", 1)[0] + "/x")
                    if not engine:
                        raise TableError(f"{folder}: no engine in the folder above")
                    pages = engine + " pages"
                    self.folders[folder] = pages
                    self.cells[pages] = cell.replace("their engine", engine)
        self.outside = {}  # outside library -> the folder its headers keep to
        self.direct = {name: self.read_cell(name, cell) for name, cell in self.cells.items()}
        self.allowed = {name: self.closure(name, set()) for name in self.cells}

    def library_of(self, path):
        best = None
        for folder, name in self.folders.items():
            if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
                best = folder
        return self.folders.get(best)

    def read_cell(self, name, cell):
        """The libraries and headers the cell names."""
        named = set()
        for clause in cell.split(";"):
            clause = clause.strip()
            ticked = TICKED.findall(clause)
            if " only in " in clause:
                libraries, _, _ = clause.partition(" only in ")
                for library in split_names(libraries):
                    if library not in OUTSIDE_HEADERS:
                        raise TableError(f"{name}: no headers known for {library}")
                    self.outside[library] = ticked[0].rstrip("/")
            elif ticked:
                named.update(path for path in ticked if path.endswith(".h"))
            elif clause == "everything":
                named.update(self.cells)
            elif clause.startswith("nothing of ours"):
                pass
            else:
                for word in split_names(clause):
                    if word not in self.cells:
                        raise TableError(f"{name}: \"{word}\" is no library of the table")
                    named.add(word)
        return named

    def closure(self, name, seen):
        if name in seen:
            return set()
        seen.add(name)
        allowed = set()
        for item in self.direct[name]:
            allowed.add(item)
            if item in self.direct:
                allowed |= self.closure(item, seen)
        return allowed


def expand_its_pages(cell):
    """ "mixer and its pages" reads as "mixer, mixer pages". """
    return re.sub(r"(\w+) and its pages", r"\1, \1 pages", cell)


def main(root):
    root = pathlib.Path(root)
    rows = [(name, folders, expand_its_pages(cell)) for name, folders, cell in read_table(root / "docs/ARCHITECTURE.md")]
    layers = Layers(rows)
    src = root / "src"
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        relative = path.relative_to(root).as_posix()
        library = layers.library_of(relative)
        for kind, name in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            if kind == "<":
                for outside, pattern in OUTSIDE_HEADERS.items():
                    folder = layers.outside.get(outside)
                    if pattern and folder and pattern.search(name) and not relative.startswith(folder + "/"):
                        faults.append(f"{relative} includes <{name}>: {outside} only in {folder}/")
                continue
            target = next((t for t in (src / name, path.parent / name) if t.is_file()), None)
            if target is None or library is None:
                continue
            header = target.relative_to(root).as_posix()
            owner = layers.library_of(header)
            if owner is None or owner == library or owner in layers.allowed[library] or header in layers.allowed[library]:
                continue
            faults.append(f"{relative} ({library}) includes {header} ({owner}), which the layer table does not allow")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    try:
        sys.exit(main(sys.argv[1]))
    except TableError as error:
        print(f"docs/ARCHITECTURE.md, layer table: {error}")
        sys.exit(1)
