"""Mistakes a script makes are answered with a message that names the value
and says what is wrong with it: a bundle path with an empty entry, a mesh
file that cannot be read, a robot file the plugin cannot convert, a letter
the language does not take in a name, a listener that was never made, a
step count out of range. Each case runs in a child process (child_cases)."""

import child_cases
from conftest import BUNDLES

SETUP = f"""
from korvo import korvo_zan, zan
from child_cases import refusal, says
korvo_zan.set_log_level("error")
simulation = zan.Simulation()
application = zan.ExampleApplication()
BUNDLES = {BUNDLES!r}

def errors_of(text):
    return len(korvo_zan.load_korvo_string(simulation, text, BUNDLES).errors())

MESH = '''World is Physics3D.System:
    part is Physics3D.Bodies.RigidBody:
        mesh is Physics3D.Charges.ExternalTriMeshGeometry:
            path: "/no/such/mesh.obj"
'''

with open("bad.urdf", "w") as file:
    file.write('<robot name="r"><link name="a"></robot>')

class Forgetful(zan.StepEventListener):
    def __init__(self):
        self.calls = 0

class ForgetfulFrames(zan.ExampleApplicationListener):
    def __init__(self):
        pass
"""

MESSAGES = {
    # case: (expression, (exception, text) or the repr of the value)
    "an empty bundle path": (
        "korvo_zan.load_korvo_string(simulation, 'M:\\n', '')",
        ("RuntimeError", 'The bundle path "" has an empty entry: it lists bundle directories separated by ":"')),
    "a bundle path ending in the separator": (
        "korvo_zan.load_korvo_string(simulation, 'M:\\n', BUNDLES + ':')",
        ("RuntimeError", f'The bundle path "{BUNDLES}:" has an empty entry: it lists bundle directories separated by '
                         '":"')),
    "a mesh file that does not exist": (
        "says(lambda: errors_of(MESH), ':3:9 Invalid .obj file /no/such/mesh.obj: No such file or directory\\n')",
        "2"),  # and the body's mass, which no shape gives
    "a robot file the plugin cannot convert": (
        "korvo_zan.parseWithPlugin(korvo_zan.UrdfPlugin(), 'bad.urdf')",
        ("RuntimeError", 'The plugin cannot convert bad.urdf: Imported file "bad.urdf": it is not a robot description '
                         'that can be imported: ')),
    "a letter outside ASCII in a name, once per letter": (
        "says(lambda: errors_of('Caf\\u00e9 is Physics3D.System\\n'), "
        "'<no file>:1:6 Unexpected character \"\\u00e9\" (U+00E9)\\n')", "1"),
    "a step listener whose __init__ skipped its base's": (
        "simulation.add(Forgetful())",
        ("TypeError", "Forgetful object was never made into an engine object: Forgetful.__init__ must call "
                      "super().__init__()")),
    "removing such a listener": (
        "simulation.remove(Forgetful())",
        ("TypeError", "Forgetful object was never made into an engine object: Forgetful.__init__ must call "
                      "super().__init__()")),
    "a frame listener whose __init__ skipped its base's": (
        "application.addListener(ForgetfulFrames())",
        ("TypeError", "ForgetfulFrames object was never made into an engine object: ForgetfulFrames.__init__ must "
                      "call super().__init__()")),
    "more steps than one call takes": (
        "simulation.stepForward(2**31)",
        ("ValueError", "stepForward: 2147483648 steps are more than one call takes (at most 2147483647)")),
    "far more steps than one call takes": (
        "simulation.stepForward(10**30)",
        ("ValueError", "stepForward: 1000000000000000000000000000000 steps are more than one call takes "
                       "(at most 2147483647)")),
    "a negative step count": (
        "simulation.stepForward(-1)", ("ValueError", "stepForward: -1 steps: a step count must not be negative")),
    "a step count that is no whole number": (
        "simulation.stepForward(2.5)", ("TypeError", "stepForward takes a whole number of steps, not 2.5")),
    # what is taken
    "no steps": ("(simulation.stepForward(0), simulation.getTimeStamp())", "(True, 0.0)"),
    "a bundle path of one entry": ("errors_of('M is Physics3D.System\\n')", "0"),
}


def test_mistakes_are_answered_naming_the_value_and_what_is_wrong(tmp_path):
    table = dict(MESSAGES)
    # The URDF parser's own reason comes last; only what comes before is ours.
    expression, (kind, start) = table.pop("a robot file the plugin cannot convert")
    outcome = child_cases.run(SETUP, {"robot": expression}, tmp_path)["robot"]
    assert outcome.get("raised") == kind and outcome["text"].startswith(start) and len(outcome["text"]) > len(start)
    child_cases.check_table(SETUP, table, tmp_path)
