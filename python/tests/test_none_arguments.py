"""No call ends the interpreter: every bound function of every module,
called with None in each of its arguments and valid values in the others,
raises a Python exception or returns. The cases run in child processes
(call_table), so a crash shows as a failed case."""

import pytest

from call_table import MODULES, run_module

EXCEPTIONS = {"TypeError", "ValueError", "RuntimeError", "IndexError"}


def null_pointer(function, number, name, kind):
    return ("ValueError", f"invalid null pointer in method '{function}', argument {number} ({name}) of type '{kind}'")


# How the calls that used to end the interpreter fail now, and the
# arguments for which None has a meaning of its own.
EXPECTED = {
    "_korvo_zan": {
        "load_korvo_file#0@0": null_pointer("load_korvo_file", 1, "simulation", "zanSDK::Simulation *"),
        "load_korvo_string#0@0": null_pointer("load_korvo_string", 1, "simulation", "zanSDK::Simulation *"),
        "validate_korvofile#0@0": null_pointer("validate_korvofile", 1, "simulation", "zanSDK::Simulation *"),
        "new_KorvoToZanMapper#0@0": null_pointer("new_KorvoToZanMapper", 1, "simulation", "zanSDK::Simulation *"),
        "KorvoToZanMapper_mapObject#0@1": null_pointer("KorvoToZanMapper_mapObject", 2, "object",
                                                       "std::shared_ptr< Korvo::Core::Object >"),
        "ZanToKorvoMapper_assemblyToKorvo#0@1": null_pointer("ZanToKorvoMapper_assemblyToKorvo", 2, "assembly",
                                                             "zanSDK::AssemblyRef const &"),
        "ZanToKorvoMapper_assemblyToDocument#0@1": null_pointer("ZanToKorvoMapper_assemblyToDocument", 2, "assembly",
                                                                "zanSDK::AssemblyRef const &"),
        "new_InputSignalListener#0@0": null_pointer("new_InputSignalListener", 1, "assembly", "zanSDK::Assembly *"),
        "InputSignalListener_preCollide#0@0": null_pointer("InputSignalListener_preCollide", 1, "self",
                                                           "KorvoZan::InputSignalListener *"),
        "new_OutputSignalListener#0@0": null_pointer("new_OutputSignalListener", 1, "assembly", "zanSDK::Assembly *"),
        "new_OutputSignalListener#0@1": null_pointer("new_OutputSignalListener", 2, "korvo_scene",
                                                     "std::shared_ptr< Korvo::Core::Object > const &"),
        "parseWithPlugin#0@0": null_pointer("parseWithPlugin", 1, "arg1", "std::shared_ptr< Korvo::Plugin > const &"),
        "new_ZimoKeyboardEventListener#0@1": null_pointer("new_ZimoKeyboardEventListener", 2, "app",
                                                          "zanOSG::ExampleApplication *"),
        "new_ZimoKeyboardEventListener#0@2": null_pointer("new_ZimoKeyboardEventListener", 3, "zimo_adapter",
                                                          "KorvoZan::OsgZimoAdapter *"),
        "ZimoInputListener_setSensorRequestCallback#0@1": (
            "TypeError", "in method 'ZimoInputListener_setSensorRequestCallback', argument 2 (callback) must be callable"),
        "register_plugins#0@1": "returns",  # no shape cache
        "new_KorvoToZanMapper#0@2": "returns",
        "new_ZanToKorvoMapper#0@0": "returns",  # an export without the simulation's materials
        "Signals_sendInputSignal#0@0": "returns",  # an empty signal, which the listener skips
        "new_ZimoInputListener#0@1": "returns",  # no scene: requests that need one get an error reply
        "ErrorVector_append#0@1": "returns",  # a list may hold empty elements
    },
    "_korvo_object": {
        "Object_setDynamic#0@2": ("ValueError", "invalid null reference in method 'Object_setDynamic', argument 3 of "
                                                "type 'Korvo::Core::Any &&'"),
        "SwigPyIterator_value#0@0": null_pointer("SwigPyIterator_value", 1, "self", "swig::SwigPyIterator const *"),
        "delete_Object#0@0": "returns",  # nothing to free
    },
    "_korvo_robotics": {
        "Signals_RobotInputSignal_create#0@2": null_pointer(
            "Signals_RobotInputSignal_create", 3, "target", "std::shared_ptr< Korvo::Physics::Signals::Input >"),
        "Joints_HingeJoint_mate#0@0": null_pointer("Joints_HingeJoint_mate", 1, "self",
                                                   "Korvo::Robotics::Joints::HingeJoint const *"),
    },
    "_zan": {
        "delete_Simulation#0@0": "returns",
    },
}


@pytest.mark.parametrize("module", MODULES)
def test_none_in_any_argument_raises_or_returns(module, tmp_path):
    outcomes = run_module(module, tmp_path)
    assert len(outcomes) > 100
    crashed = {case: outcome["signal"] for case, outcome in outcomes.items() if "signal" in outcome}
    assert not crashed, f"{len(crashed)} cases ended the interpreter: {crashed}"
    unsampled = sorted({outcome["value"] for outcome in outcomes.values() if "MissingSample" in outcome.get("value", "")})
    assert not unsampled, "the table has no valid value for these arguments"
    odd = {case: outcome["raised"] for case, outcome in outcomes.items()
           if "raised" in outcome and outcome["raised"] not in EXCEPTIONS}
    assert not odd
    leaking = [case for case, outcome in outcomes.items() if "memory leak" in outcome["printed"]]
    assert not leaking
    for case, expected in EXPECTED.get(module, {}).items():
        outcome = outcomes[case]
        if expected == "returns":
            assert "value" in outcome, (case, outcome)
        else:
            assert (outcome.get("raised"), outcome.get("text")) == expected, case
