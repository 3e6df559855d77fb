"""The layer check on a small tree of its own: which includes it lets
through, and what it says of those it does not."""

import importlib.util
import os
import shutil
import sys
import tempfile

import pytest

sys.dont_write_bytecode = True
_spec = importlib.util.spec_from_file_location(
    "include_layers", os.path.join(os.path.dirname(os.path.abspath(__file__)), "include_layers.py"))
include_layers = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(include_layers)

README = """# engine

## Layers

| floor | folders | why |
|---|---|---|
| 1 | `a/`, `b/` | core |
| 2 | `c/`, `d/` | kinds |
| 3 | `internal/`, `viewer/` | tops |

## Next
| 9 | `ignored/` | a table of another section |
"""

# Files every case can include.
TARGETS = ["a/Y.h", "b/Y.h", "c/Y.h", "d/Y.h", "internal/Y.h", "viewer/Y.h"]


@pytest.fixture
def tree(monkeypatch):
    with tempfile.TemporaryDirectory() as root:
        with open(os.path.join(root, "README.md"), "w") as readme:
            readme.write(README)
        for target in TARGETS:
            write(root, target, "#pragma once\n")
        monkeypatch.chdir(root)
        yield root


def write(root, path, text):
    os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
    with open(os.path.join(root, path), "w") as file:
        file.write(text)


def run(root, capsys):
    status = include_layers.main(["include_layers.py", root])
    return status, capsys.readouterr().err


@pytest.mark.parametrize("path, include, broken", [
    # Down, and across floor 1.
    ("c/X.h", '"a/Y.h"', None),
    ("a/X.h", '"b/Y.h"', None),
    ("b/X.cpp", '"a/Y.h"', None),
    ("internal/X.h", '"d/Y.h"', None),
    ("viewer/X.h", '"c/Y.h"', None),
    # Beside the file, and the system's headers.
    ("a/X.h", '"Y.h"', None),
    ("a/X.h", "<vector>", None),
    # The machinery from a .cpp file below it.
    ("a/X.cpp", '"internal/Y.h"', None),
    ("d/X.cpp", '"internal/Y.h"', None),
    # Up, and across a floor above 1.
    ("a/X.h", '"c/Y.h"', "`a/` (floor 1) includes `c/` (floor 2): a folder includes only the floors below its own"),
    ("b/X.cpp", '"viewer/Y.h"', "`b/` (floor 1) includes `viewer/` (floor 3)"),
    ("c/X.h", '"d/Y.h"', "`c/` and `d/` stand on one floor (2): only the folders of floor 1 include one another"),
    ("internal/X.cpp", '"viewer/Y.h"', "`internal/` and `viewer/` stand on one floor (3)"),
    # The machinery from a header, however the path is written, or from beside it.
    ("a/X.h", '"internal/Y.h"', "a header outside `internal/` never includes it; only the .cpp files of the floors below 3 do"),
    ("c/X.h", '"../internal/Y.h"', "a header outside `internal/` never includes it"),
    ("a/X.h", "<internal/Y.h>", "a header outside `internal/` never includes it"),
    ("viewer/X.cpp", '"internal/Y.h"', "`viewer/` (floor 3) does not reach `internal/` (floor 3)"),
    # What lies outside the engine.
    ("a/X.h", '"korvo.core/Y.h"', 'names no file of zan/'),
])
def test_an_include_breaks_the_floors_or_passes(tree, capsys, path, include, broken):
    write(tree, path, f"#pragma once\n#include {include}\n")
    status, err = run(tree, capsys)
    if broken is None:
        assert (status, err) == (0, "")
    else:
        assert status == 1
        assert f"{path}:2: #include {include}: " in err
        assert broken in err


def test_every_broken_include_is_listed_and_comments_are_not(tree, capsys):
    write(tree, "a/X.h", '#pragma once\n#include "c/Y.h"\n// #include "d/Y.h"\n  #  include "internal/Y.h"\n')
    status, err = run(tree, capsys)
    assert status == 1
    lines = err.splitlines()
    assert [line.split(": ")[0] for line in lines[:-1]] == ["a/X.h:2", "a/X.h:4"]
    assert lines[-1] == "2 include(s) against the floors of README.md"


def test_folders_the_table_and_the_tree_do_not_share(tree, capsys):
    write(tree, "e/X.h", "#pragma once\n")
    write(tree, "c/X.h", '#pragma once\n#include "ignored/Y.h"\n')
    write(tree, "ignored/Y.h", "#pragma once\n")
    shutil.rmtree(os.path.join(tree, "d"))
    status, err = run(tree, capsys)
    assert status == 1
    assert "e/: folder has no floor in the layer table of README.md" in err
    # The table ends at the next section.
    assert "ignored/: folder has no floor" in err
    assert "c/X.h:2: #include \"ignored/Y.h\": `ignored/` has no floor" in err
    assert "README.md: the layer table names `d/`, which zan/ does not hold" in err


@pytest.mark.parametrize("readme, error", [
    ("# engine\n", 'README.md: has no "## Layers" section'),
    ("## Layers\nprose only\n", 'README.md: the "## Layers" section has no table of floors'),
    ("## Layers\n| 1 | `a/` | x |\n| 2 | `a/` | y |\n", "README.md:3: `a/` stands on two floors"),
    ("## Layers\n| 1 | `a/` | x |\n", "the layer table gives `internal/` no floor"),
])
def test_a_table_that_cannot_be_read_says_why(tree, capsys, readme, error):
    with open(os.path.join(tree, "README.md"), "w") as file:
        file.write(readme)
    status, err = run(tree, capsys)
    assert status == 2
    assert error in err
