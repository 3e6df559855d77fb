#pragma once
// Keys of a viewer for the remote control, handed over by the simulation
// (key presses only; case matters):
//   '1' to '9', 'N'  the next scene load answers with a reset message
//                    (the application itself reloads on these keys);
//   'e'              toggles auto-stepping, in the input listener and the
//                    application; the only key it takes;
//   'r'              warns when the last frame brought no control request.

#include <memory>

#include "korvo.osg/OsgZimoAdapter.h"
#include "zan/observer_ptr.h"
#include "zanSDK/GuiEventListener.h"

namespace zanOSG {
class ExampleApplication;
}

namespace KorvoZan {

class ZimoInputListener;

class ZimoKeyboardEventListener : public zanSDK::GuiEventListener {
public:
    // Add the listener to the simulation at this priority.
    static constexpr int RECOMMENDED_PRIO = 99;

    // The listener holds the adapter (a reference) and the input listener;
    // it observes the application.
    ZimoKeyboardEventListener(std::shared_ptr<ZimoInputListener> zimo_input_listener, zanOSG::ExampleApplication* app,
                              OsgZimoAdapter* zimo_adapter);

    // True when the key was used (only 'e').
    bool keyboard(int key, unsigned int modkeyMask, float x, float y, bool keyDown) override;

protected:
    ~ZimoKeyboardEventListener() override;

private:
    std::shared_ptr<ZimoInputListener> zimo_input_listener;
    OsgZimoAdapterRef zimo_adapter;
    zan::observer_ptr<zanOSG::ExampleApplication> app;
};

}  // namespace KorvoZan
