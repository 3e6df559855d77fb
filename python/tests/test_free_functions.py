"""The free functions of korvo_zan with good input, the native exceptions
they raise as RuntimeError with the native text, and what their results
keep alive."""

import pytest

import child_cases
from conftest import ARM, BUNDLES
from korvo import korvo_zan, zan

ARM_TEXT = open(ARM, encoding="utf-8").read()
BROKEN = "Broken is Physics3D.System:\n    x is Real: undefined_name\n"


def hinge_names(result):
    return [c.getName() for c in result.assembly().getConstraints() if isinstance(c, zan.Hinge)]


@pytest.mark.parametrize("extra", [(), ("",), ("", ""), ("Arm",), ("Arm", "")])
def test_load_korvo_file_with_its_three_prototypes(simulation, extra):
    result = korvo_zan.load_korvo_file(simulation, ARM, BUNDLES, *extra)
    assert result.errors() == ()
    assert result.korvo_object().getName() == "Arm"
    assert hinge_names(result) == ["Arm.yaw", "Arm.shoulder", "Arm.elbow"]


def test_load_korvo_string_loads_the_text_as_the_file(simulation):
    result = korvo_zan.load_korvo_string(simulation, ARM_TEXT, BUNDLES)
    assert result.errors() == ()
    assert hinge_names(result) == ["Arm.yaw", "Arm.shoulder", "Arm.elbow"]


def test_a_model_with_errors_gives_the_errors_and_an_empty_object(simulation):
    result = korvo_zan.load_korvo_string(simulation, BROKEN, BUNDLES)
    errors = result.errors()
    assert len(errors) > 0
    assert str(errors[0]) == '<no file>:2:16 Variable "undefined_name" not found'
    assert result.korvo_object().getTypeList() == ("Korvo::Core::Object",)
    assert result.assembly().getRigidBodies() == []


def test_validate_korvofile(simulation, tmp_path):
    broken = tmp_path / "broken.korvo"
    broken.write_text(BROKEN)
    assert korvo_zan.validate_korvofile(simulation, ARM, BUNDLES) is True
    assert korvo_zan.validate_korvofile(simulation, str(broken), BUNDLES, "Broken", "") is False


def test_parse_and_evaluate_string_gives_the_object_and_the_errors():
    model, errors = korvo_zan.parse_and_evaluate_string(BUNDLES, ARM_TEXT, "Arm")
    assert errors == ()
    assert model.getObject("yaw_motor").getNumber("desired_speed") == 0.6
    model, errors = korvo_zan.parse_and_evaluate_string(BUNDLES, BROKEN, "")
    assert len(errors) > 0


def test_parse_with_plugin_gives_the_document_of_a_urdf_file(tmp_path):
    urdf = tmp_path / "one.urdf"
    urdf.write_text('<robot name="one"><link name="base"/></robot>')
    text = korvo_zan.parseWithPlugin(korvo_zan.UrdfPlugin(), str(urdf))
    assert "one is Robotics.Robots.Robot:" in text


def test_register_bundles_and_plugins_prepare_a_context():
    for register in (
        lambda context: korvo_zan.register_plugins(context),
        lambda context: korvo_zan.register_plugins(context, None),
        lambda context: korvo_zan.register_plugins(context, korvo_zan.ZanCache()),
    ):
        context = korvo_zan.KorvoContext([BUNDLES])
        korvo_zan.register_bundles(context)
        register(context)
        assert not context.hasErrors()
        assert context.getErrors() == ()


def test_set_log_level_takes_the_level_names():
    for name in ("trace", "debug", "info", "warn", "error", "critical", "off", "info"):
        korvo_zan.set_log_level(name)


@pytest.mark.parametrize(
    "call, text",
    [
        (lambda s: korvo_zan.load_korvo_file(s, ARM, BUNDLES + ":/no/such/bundles"),
         'No such file or directory "/no/such/bundles" '),
        (lambda s: korvo_zan.load_korvo_string(s, ARM_TEXT, "/no/such/bundles"),
         'No such file or directory "/no/such/bundles" '),
        (lambda s: korvo_zan.parse_and_evaluate_string("relative/missing", ARM_TEXT, ""),
         'No such file or directory "relative/missing" '),
        (lambda s: korvo_zan.set_log_level("loud"), "loud is not a valid loglevel"),
        (lambda s: korvo_zan.set_log_level(""), " is not a valid loglevel"),
        (lambda s: korvo_zan.add_file_changed_listener(zan.ExampleApplication(), "/no/such/model.korvo"),
         "File does not exist: /no/such/model.korvo"),
        (lambda s: korvo_zan.FileChangedListener("/no/such/model.korvo"), "File does not exist: /no/such/model.korvo"),
        (lambda s: korvo_zan.EnsureUniqueId().lookupId(zan.Uuid("00000000-0000-4000-8000-000000000001")),
         "UUID 00000000-0000-4000-8000-000000000001 not found in names map"),
        (lambda s: korvo_zan.create_object("Physics.Nothing"), "No standard model type Physics.Nothing"),
    ],
)
def test_native_exceptions_arrive_as_runtime_error_with_their_text(simulation, call, text):
    with pytest.raises(RuntimeError) as raised:
        call(simulation)
    assert str(raised.value) == text


def test_viewer_helpers_draw_the_model_under_a_group(tmp_path):
    application = zan.ExampleApplication()
    simulation = application.getSimulation()
    result = korvo_zan.load_korvo_file(simulation, ARM, BUNDLES)
    root = zan.Group()
    assert korvo_zan.addVisuals(result, root) is False  # the arm has no visual geometries
    korvo_zan.addDeformableVisualUpdaters(result, root)
    watched = tmp_path / "watched.korvo"
    watched.write_text(ARM_TEXT)
    korvo_zan.add_file_changed_listener(application, str(watched))
    listener = korvo_zan.FileChangedListener(str(watched))
    assert application.addListener(listener)
    listener.preFrame(application)
    listener.postFrame(application)


# What a script holds keeps alive what it was made with: a load result and
# an exporter hold their simulation. Each case runs in a child process.
HOLDING_SETUP = f"""
import gc
from korvo import korvo_zan, zan
korvo_zan.set_log_level("off")
result = korvo_zan.load_korvo_file(zan.Simulation(), {ARM!r}, {BUNDLES!r})
exporter = korvo_zan.ZanToKorvoMapper(zan.Simulation(), korvo_zan.ZanToKorvoTrimeshMode_INLINE)
gc.collect()
"""
HOLDING = {
    "the mapper of a result whose simulation the script let go": (
        "result.korvo_to_zan_mapper().getSimulation().getTimeStep()", repr(1 / 60)),
    "a second mapping for that simulation": (
        "result.korvo_to_zan_mapper().mapObject(result.korvo_object()).getName()", "'Arm'"),
    "an exporter whose simulation the script let go": (
        "'is Physics3D.System' in exporter.assemblyToKorvo(result.assembly())", "True"),
}


def test_results_and_exporters_keep_their_simulation(tmp_path):
    child_cases.check_table(HOLDING_SETUP, HOLDING, tmp_path)
