#!/usr/bin/python3
"""Checks that the includes of the engine layer's folders follow its floors.

The floors are read from the table under "## Layers" in zan/README.md, so
that the order the README states is the order this check holds the sources
to. Each include that breaks it is printed as file:line with the rule it
breaks; the exit status is 1 when there is one, 2 when the table cannot be
read.

Usage: include_layers.py [ZAN_DIR]   (default: the zan/ folder of this file)
"""

import os
import re
import sys

# The engine's own machinery: it stands on the top floor, and of the other
# folders only the .cpp files reach it, never a header.
MACHINERY = "internal"
# Folders of the engine that hold no layer of it.
UNLAYERED = {"tests"}
SOURCE_SUFFIXES = (".cpp", ".cc")
SCANNED_SUFFIXES = (".h", ".hpp", ".inl", ".def") + SOURCE_SUFFIXES

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
FOLDER_NAME = re.compile(r"`([A-Za-z0-9_]+)/`")


class LayerTableError(Exception):
    pass


def read_floors(readme_path):
    """Maps each folder of the README's layer table to its floor."""
    try:
        with open(readme_path, encoding="utf-8") as readme:
            lines = readme.read().splitlines()
    except OSError as error:
        raise LayerTableError(f"{readme_path}: cannot be read ({error.strerror})")
    try:
        start = lines.index("## Layers")
    except ValueError:
        raise LayerTableError(f'{readme_path}: has no "## Layers" section')
    floors = {}
    for number, line in enumerate(lines[start + 1:], start + 2):
        if line.startswith("## "):
            break
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if not line.startswith("|") or len(cells) < 2 or not cells[0].isdigit():
            continue
        folders = FOLDER_NAME.findall(cells[1])
        if not folders:
            raise LayerTableError(f"{readme_path}:{number}: floor {cells[0]} names no folder")
        for folder in folders:
            if folder in floors:
                raise LayerTableError(f"{readme_path}:{number}: `{folder}/` stands on two floors")
            floors[folder] = int(cells[0])
    if not floors:
        raise LayerTableError(f'{readme_path}: the "## Layers" section has no table of floors')
    if MACHINERY not in floors:
        raise LayerTableError(f"{readme_path}: the layer table gives `{MACHINERY}/` no floor")
    return floors


def included_folder(root, including_path, target):
    """The folder of zan/ an include names, or None for one outside zan/."""
    # A quoted include is looked for beside the including file first.
    beside = os.path.normpath(os.path.join(os.path.dirname(including_path), target))
    if os.path.isfile(beside):
        relative = os.path.relpath(beside, root)
        if not relative.startswith(".."):
            return relative.split(os.sep)[0]
        return None
    first = target.split("/")[0]
    if "/" in target and os.path.isdir(os.path.join(root, first)):
        return first
    return None


def rule_broken(floors, folder, is_source, target_folder):
    """Why an include from `folder` of `target_folder` breaks the floors, or None."""
    if target_folder == folder:
        return None
    if target_folder not in floors:
        return f"`{target_folder}/` has no floor in the layer table of README.md"
    if target_folder == MACHINERY:
        top = floors[MACHINERY]
        if not is_source:
            return (f"a header outside `{MACHINERY}/` never includes it; only the .cpp files of "
                    f"the floors below {top} do")
        if floors[folder] < top:
            return None
        return (f"`{folder}/` (floor {floors[folder]}) does not reach `{MACHINERY}/` (floor {top}); "
                f"only the .cpp files of the floors below {top} do")
    mine, theirs = floors[folder], floors[target_folder]
    if theirs < mine or (theirs == mine == 1):
        return None
    if theirs == mine:
        return (f"`{folder}/` and `{target_folder}/` stand on one floor ({mine}): "
                f"only the folders of floor 1 include one another")
    return (f"`{folder}/` (floor {mine}) includes `{target_folder}/` (floor {theirs}): "
            f"a folder includes only the floors below its own")


def check(root):
    """The broken includes under root, as printable lines."""
    floors = read_floors(os.path.join(root, "README.md"))
    problems = []
    for folder in sorted(os.listdir(root)):
        if folder in UNLAYERED or not os.path.isdir(os.path.join(root, folder)):
            continue
        if folder not in floors:
            problems.append(f"{shown(os.path.join(root, folder))}/: folder has no floor in the "
                            f"layer table of README.md")
            continue
        for directory, _, names in sorted(os.walk(os.path.join(root, folder))):
            for name in sorted(names):
                if name.endswith(SCANNED_SUFFIXES):
                    problems += check_file(root, floors, folder, os.path.join(directory, name))
    for folder in sorted(floors):
        if not os.path.isdir(os.path.join(root, folder)):
            problems.append(f"{shown(os.path.join(root, 'README.md'))}: the layer table names "
                            f"`{folder}/`, which zan/ does not hold")
    return problems


def check_file(root, floors, folder, path):
    problems = []
    is_source = path.endswith(SOURCE_SUFFIXES)
    with open(path, encoding="utf-8", errors="replace") as text:
        for number, line in enumerate(text, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            delimiter, target = match.groups()
            target_folder = included_folder(root, path, target)
            if target_folder is None:
                if delimiter == '"':
                    problems.append(f"{shown(path)}:{number}: #include \"{target}\": names no file "
                                    f"of zan/; the engine includes its own folders by quotes and "
                                    f"nothing else of the project")
                continue
            rule = rule_broken(floors, folder, is_source, target_folder)
            if rule:
                problems.append(f"{shown(path)}:{number}: #include {delimiter}{target}"
                                f"{'>' if delimiter == '<' else chr(34)}: {rule}")
    return problems


def shown(path):
    relative = os.path.relpath(path)
    return path if relative.startswith("..") else relative


def main(arguments):
    root = arguments[1] if len(arguments) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    try:
        problems = check(root)
    except LayerTableError as error:
        print(error, file=sys.stderr)
        return 2
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"{len(problems)} include(s) against the floors of {shown(os.path.join(root, 'README.md'))}",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
