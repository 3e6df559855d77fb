"""What the Python examples share as command-line programs: -h/--help
prints the usage and a line per option, --version the project's version,
an unknown option the usage and the reason on standard error with exit
status 2 (argparse's conventions), and a closed output pipe (as in
`examples/arm.py | head -1`) ends the program quietly."""

import argparse
import os
import sys


def parser(description, version):
    """An argument parser for a program that `description` describes."""
    made = argparse.ArgumentParser(description=description)
    made.add_argument("--version", action="version", version=f"%(prog)s {version}")
    return made


def run(main):
    """Runs `main` and exits with the status it returns."""
    try:
        status = main()
        sys.stdout.flush()
    except BrokenPipeError:
        # The reader is gone: what is left to print goes nowhere, and the
        # interpreter's own flush at its exit finds nothing to complain of.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        status = 1
    sys.exit(status)
