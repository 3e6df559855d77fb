"""How arguments convert, the errors of those that do not, and the module
constants."""

import pytest

from conftest import ARM, BUNDLES
from korvo import _korvo_zan, korvo_zan, zan

REGISTER_PLUGINS_PROTOTYPES = (
    "Wrong number or type of arguments for overloaded function 'register_plugins'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    KorvoZan::register_plugins(Korvo::Core::Api::KorvoContext &,std::shared_ptr< KorvoZan::ZanCache >)\n"
    "    KorvoZan::register_plugins(Korvo::Core::Api::KorvoContext &)\n"
)
LOAD_KORVO_FILE_PROTOTYPES = (
    "Wrong number or type of arguments for overloaded function 'load_korvo_file'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    KorvoZan::load_korvo_file(zanSDK::Simulation *,std::string const &,std::string const &,"
    "std::string const &,std::string const &)\n"
    "    KorvoZan::load_korvo_file(zanSDK::Simulation *,std::string const &,std::string const &,"
    "std::string const &)\n"
    "    KorvoZan::load_korvo_file(zanSDK::Simulation *,std::string const &,std::string const &)\n"
)


def listener():
    return korvo_zan.InputSignalListener(zan.Assembly("empty"))


@pytest.mark.parametrize(
    "call, error, text",
    [
        # a wrong type
        (lambda: korvo_zan.set_log_level(3), TypeError,
         "in method 'set_log_level', argument 1 of type 'std::string const &'"),
        (lambda: korvo_zan.Signals.sendInputSignal(korvo_zan.Any(1.0)), TypeError,
         "in method 'Signals_sendInputSignal', argument 1 of type "
         "'std::shared_ptr< Korvo::Physics::Signals::InputSignal >'"),
        (lambda: listener().preCollide("0.5"), TypeError,
         "in method 'InputSignalListener_preCollide', argument 2 of type 'zan::TimeStamp'"),
        (lambda: korvo_zan.load_korvo_file(zan.Simulation(), 3, BUNDLES), TypeError, LOAD_KORVO_FILE_PROTOTYPES),
        # a wrong count
        (lambda: korvo_zan.parse_and_evaluate_string(BUNDLES, ""), TypeError,
         "parse_and_evaluate_string expected 3 arguments, got 2"),
        (lambda: korvo_zan.load_korvo_file(zan.Simulation(), ARM), TypeError, LOAD_KORVO_FILE_PROTOTYPES),
        (lambda: korvo_zan.Signals.clearOutputSignals(1), TypeError,
         "korvo._korvo_zan.Signals_clearOutputSignals() takes no arguments (1 given)"),
        # None for a reference
        (lambda: korvo_zan.load_korvo_file(zan.Simulation(), None, BUNDLES), ValueError,
         "invalid null reference in method 'load_korvo_file', argument 2 of type 'std::string const &'"),
        (lambda: korvo_zan.register_bundles(None), ValueError,
         "invalid null reference in method 'register_bundles', argument 1 of type "
         "'Korvo::Core::Api::KorvoContext &'"),
        # 1 is no bool; a precision is an unsigned 32-bit integer
        (lambda: korvo_zan.ZanToKorvoMapper("out", 1), TypeError, None),
        (lambda: korvo_zan.ZanToKorvoMapper(None, korvo_zan.ZanToKorvoTrimeshMode_INLINE, 6, 1), TypeError, None),
        (lambda: korvo_zan.ZanToKorvoMapper(None, korvo_zan.ZanToKorvoTrimeshMode_INLINE, -1), TypeError, None),
        (lambda: korvo_zan.ZanToKorvoMapper(None, korvo_zan.ZanToKorvoTrimeshMode_INLINE, 2**32), TypeError, None),
        # overloads
        (lambda: korvo_zan.register_plugins(None), TypeError, REGISTER_PLUGINS_PROTOTYPES),
        (lambda: korvo_zan.register_plugins(korvo_zan.KorvoContext([BUNDLES]), "cache"), TypeError,
         REGISTER_PLUGINS_PROTOTYPES),
    ],
)
def test_refused_arguments(call, error, text):
    with pytest.raises(error) as raised:
        call()
    if text is not None:
        assert str(raised.value) == text
    else:
        assert str(raised.value).startswith(
            "Wrong number or type of arguments for overloaded function 'new_ZanToKorvoMapper'.")


@pytest.mark.parametrize(
    "call",
    [
        lambda: listener().preCollide(1),  # an int for a real
        lambda: listener().preCollide(0.5),
        lambda: korvo_zan.ZanToKorvoMapper("out", True),  # folder family, precision 6
        lambda: korvo_zan.ZanToKorvoMapper("out", False, 3, True, True),
        lambda: korvo_zan.ZanToKorvoMapper(None, korvo_zan.ZanToKorvoTrimeshMode_CACHED),  # None is a simulation
        lambda: korvo_zan.ZanToKorvoMapper(zan.Simulation(), korvo_zan.ZanToKorvoTrimeshMode_OBJ_EXPORT, 2**32 - 1),
        lambda: korvo_zan.Signals.sendInputSignal(None),  # an empty shared pointer
    ],
)
def test_accepted_arguments(call):
    call()


def test_constants():
    expected = {
        "SHARED_PTR_DISOWN": 0,
        "ZanToKorvoTrimeshMode_OBJ_EXPORT": 0,
        "ZanToKorvoTrimeshMode_INLINE": 1,
        "ZanToKorvoTrimeshMode_CACHED": 2,
        "InputSignalListener_RECOMMENDED_PRIO": 99,
        "InputSignalListener_SEND_SIGNAL_PRIO": 100,
        "OutputSignalListener_RECOMMENDED_PRIO": 100,
        "ZimoOutputListener_RECOMMENDED_PRIO": 90,
        "ZimoKeyboardEventListener_RECOMMENDED_PRIO": 99,
    }
    for name, value in expected.items():
        assert getattr(_korvo_zan, name) == value, name
    assert korvo_zan.InputSignalListener.RECOMMENDED_PRIO == 99
    assert korvo_zan.OutputSignalListener.RECOMMENDED_PRIO == 100


def test_docstrings_give_the_native_signature():
    assert korvo_zan.set_log_level.__doc__.strip().splitlines() == [
        "set_log_level(std::string const & log_level_name)",
        "",
        "Parameters",
        "----------",
        "log_level_name: std::string const &",
    ]
    lines = korvo_zan.load_korvo_file.__doc__.strip().splitlines()
    assert lines[0] == 'load_korvo_file(simulation, korvo_file, bundle_paths, modelname="", debug_tnc_path="") -> Result'
    assert lines[1:4] == ["", "Load korvofile and return the KORVO model and corresponding ZAN assembly", ""]
    for line in ["korvo_file: path to the korvo file",
                 "modelname: optional name of the model that should be returned, if not provided the last model in "
                 "the file is returned",
                 "Result { assembly(), korvo_object(), errors() }"]:
        assert line in lines
    assert sum(line.startswith("load_korvo_file(") for line in lines) == 1
