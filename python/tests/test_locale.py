"""A script that takes its user's locale, as many scripts do with
locale.setlocale(locale.LC_ALL, ""), in a locale that writes a decimal
comma: the models it loads keep their numbers as written."""

import os
import subprocess
import sys
import textwrap

from conftest import BUNDLES

SCRIPT = """
    import locale
    locale.setlocale(locale.LC_ALL, "")
    assert locale.localeconv()["decimal_point"] == ","
    from korvo import korvo_zan, zan
    simulation = zan.Simulation()
    text = "M is Physics3D.System:\\n    quarter is Real: 0.25\\n    large is Real: 1.5e3\\n"
    result = korvo_zan.load_korvo_string(simulation, text, {bundles!r})
    model = result.korvo_object()
    print(result.errors(), model.getNumber("quarter"), model.getNumber("large"), model.getDynamic("quarter"))
"""


def test_a_script_in_a_locale_with_a_decimal_comma_reads_model_numbers_as_written(tmp_path):
    # The locale is built for the test, so that it needs none installed.
    built = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", str(tmp_path / "de_DE.UTF-8")],
                           capture_output=True, text=True)
    assert built.returncode == 0, built.stdout + built.stderr
    environment = dict(os.environ, LOCPATH=str(tmp_path), LC_ALL="de_DE.UTF-8")
    completed = subprocess.run([sys.executable, "-c", textwrap.dedent(SCRIPT.format(bundles=BUNDLES))],
                               capture_output=True, text=True, env=environment)
    assert completed.returncode == 0, completed.stderr
    assert completed.stdout.splitlines()[-1] == "() 0.25 1500.0 0.25"
