/*
 * Filters a window's events down to key presses and releases, and returns the application's answer
 * as the handler's own.
 */
#include "zanOSG/KeyboardForwarder.h"

#include "zanOSG/ExampleApplication.h"

namespace zanOSG {

KeyboardForwarder::KeyboardForwarder(ExampleApplication* app) : app_(app) {}

bool KeyboardForwarder::handle(const osgGA::GUIEventAdapter& event, osgGA::GUIActionAdapter&) {
    const auto type = event.getEventType();
    if (type != osgGA::GUIEventAdapter::KEYDOWN && type != osgGA::GUIEventAdapter::KEYUP) {
        // Unhandled, so other handlers still get the event.
        return false;
    }
    return app_->keyboard(event.getKey(), event.getModKeyMask(), event.getX(), event.getY(),
                          type == osgGA::GUIEventAdapter::KEYDOWN);
}

} // namespace zanOSG
