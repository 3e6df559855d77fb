"""An error's note, as a script reads it: the line under the message that
names what was wrong and the fix, with a position of its own."""

from korvo import korvo_zan, zan
from conftest import BUNDLES

BALL = """Ball is Physics3D.Bodies.RigidBody:
    inertia.mass: 1.0
    shape is Physics3D.Charges.Sphere:
        radius: 0.1
Scene is Physics3D.System:
    ball is Ball
    ball is Ball
    other is Ball:
        inertia.mas: 2
"""


def test_errors_give_their_notes_where_they_point():
    result = korvo_zan.load_korvo_string(zan.Simulation(), BALL, BUNDLES)
    duplicate, member = result.errors()
    assert str(duplicate) == '<no file>:7:5 Symbol "ball" already defined'
    note = duplicate.getNote()
    # The first definition, which the record itself does not stand at.
    assert (note.getLine(), note.getColumn(), note.getSourceId()) == (6, 5, "<no file>")
    assert str(note) == '<no file>:6:5: note: first definition of "ball"'
    assert member.getNote().getText() == 'Physics3D.Bodies.Inertia has no member "mas"; did you mean mass?'

    _, errors = korvo_zan.parse_and_evaluate_string(BUNDLES, "Scene is Physics3D.Sytem\n", "")
    assert errors[0].getNote().getText() == 'no type "Physics3D.Sytem" is known here; did you mean Physics3D.System?'

    assert korvo_zan.Error(20001, 1, 1, "made.korvo").getNote() is None
