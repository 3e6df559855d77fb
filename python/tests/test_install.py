"""`cmake --install` puts a Korvo under a prefix that works without its
build tree: a program of ten lines builds against it with find_package and
loads the example arm from the installed bundles, the Python package imports
with the prefix's dist-packages as the only addition to the path and finds
the installed bundles by itself, and the installed programs run."""

import os
import shutil
import subprocess
import sys

from conftest import ARM, SOURCE_DIR

import korvo

FIXTURE = SOURCE_DIR / "python" / "tests" / "installed_program"
PYTHON_DIR = f"lib/python{sys.version_info.major}.{sys.version_info.minor}/dist-packages"


def run(command, **options):
    done = subprocess.run([str(part) for part in command], capture_output=True, text=True, timeout=600, **options)
    assert done.returncode == 0, (command, done.stdout[-3000:], done.stderr[-3000:])
    return done.stdout


def test_an_install_serves_a_cpp_program_a_python_script_and_the_programs(tmp_path):
    prefix = tmp_path / "prefix"
    run(["cmake", "--install", os.environ["KORVO_BUILD_DIR"], "--prefix", prefix, "--strip"])
    environment = {key: value for key, value in os.environ.items()
                   if key not in ("KORVO_BUNDLE_PATH", "PYTHONPATH")}

    linker = ["-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld"] if shutil.which("ld.lld") else []
    run(["cmake", "-S", FIXTURE, "-B", tmp_path / "program", "-G", "Ninja", f"-DCMAKE_PREFIX_PATH={prefix}"]
        + linker, env=environment)
    run(["cmake", "--build", tmp_path / "program"], env=environment)
    assert run([tmp_path / "program" / "uses_korvo", ARM], env=environment) == "0 errors, 6 bodies, t = 1 s\n"

    script = f"""
import korvo
from korvo import korvo_zan, zan
result = korvo_zan.load_korvo_file(zan.Simulation(), {ARM!r}, korvo.bundle_path())
print(korvo.__version__, korvo.__file__, korvo.bundle_path(), repr(result), sep="\\n")
"""
    printed = run([sys.executable, "-c", script], env=dict(environment, PYTHONPATH=str(prefix / PYTHON_DIR)),
                  cwd=tmp_path).splitlines()
    assert printed == [korvo.__version__, str(prefix / PYTHON_DIR / "korvo" / "__init__.py"),
                       str(prefix / "share" / "korvo" / "bundles"), "<Result of 'Arm': 6 bodies, 4 constraints, 0 errors>"]

    assert run([prefix / "bin" / "korvo_simulate", "--version"]) == f"korvo_simulate {korvo.__version__}\n"
    table = run([prefix / "bin" / "korvo_simulate", ARM, "0.5"], env=environment, cwd=tmp_path)
    assert table == run([os.environ["KORVO_SIMULATE"], ARM, "0.5"])
