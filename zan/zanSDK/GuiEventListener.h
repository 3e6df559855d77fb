#pragma once
// Notified of user input that a viewer hands to the simulation
// (Simulation::keyboard). keyboard returns true when it used the key.

#include "zanSDK/EventListener.h"

namespace zanSDK {

class GuiEventListener : public EventListener {
public:
    enum ActivationMask { MOUSE_DRAGGED = 1, MOUSE_MOVED = 2, MOUSE = 4, KEYBOARD = 8, UPDATE = 16, DEFAULT = 31 };

    explicit GuiEventListener(int mask = DEFAULT);

    virtual bool keyboard(int key, unsigned int modKeyMask, float x, float y, bool keydown);

protected:
    ~GuiEventListener() override;
};

} // namespace zanSDK
