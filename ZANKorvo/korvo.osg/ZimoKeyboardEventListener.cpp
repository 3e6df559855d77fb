/*
 * Reacts to key presses in the viewer that concern the remote controller: scene keys send it a
 * reset message, one key toggles auto-stepping and another may log a warning. Key releases are
 * ignored.
 */
#include "korvo.osg/ZimoKeyboardEventListener.h"

#include <spdlog/spdlog.h>

#include "korvo.osg/OsgZimoAdapter.h"
#include "korvo.zan/remote/ZimoInputListener.h"
#include "zanOSG/ExampleApplication.h"

namespace KorvoZan {

ZimoKeyboardEventListener::ZimoKeyboardEventListener(std::shared_ptr<ZimoInputListener> zimo_input_listener,
                                                     zanOSG::ExampleApplication* app, OsgZimoAdapter* zimo_adapter)
    : zanSDK::GuiEventListener(KEYBOARD),
      zimo_input_listener(std::move(zimo_input_listener)),
      zimo_adapter(zimo_adapter),
      app(app) {
    setName("SimulationListener");
}

ZimoKeyboardEventListener::~ZimoKeyboardEventListener() = default;

bool ZimoKeyboardEventListener::keyboard(int key, unsigned int, float, float, bool keyDown) {
    if (!keyDown) {
        return false;
    }
    // The digits 1 to 9 and capital N send the reset message and nothing more; the scene is not
    // reloaded here, and the result is false.
    if ((key >= '1' && key <= '9') || key == 'N') {
        SPDLOG_DEBUG("Reloading scene");
        if (zimo_adapter) {
            zimo_adapter->sendResetMessage();
        }
        return false;
    }
    if (!zimo_input_listener) {
        return false;
    }
    if (key == 'e') {
        // The new value goes to both the input listener and the application, which keeps the two
        // switches equal after a toggle.
        const bool enabled = !zimo_input_listener->is_autostepping_enabled();
        zimo_input_listener->set_autostepping_enabled(enabled);
        if (zanOSG::ExampleApplication* application = app.get()) {
            application->setAutoStepping(enabled, true);
        }
        SPDLOG_DEBUG("Toggled autostepping to {}", enabled);
        return true;
    }
    // This warns and returns false; the step itself is neither made nor prevented here.
    if (key == 'r' && !zimo_input_listener->is_zimo_signal_available()) {
        SPDLOG_WARN("Stepping even though there was no zimo input signal available");
    }
    return false;
}

}  // namespace KorvoZan
