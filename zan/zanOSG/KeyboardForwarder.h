#pragma once
// Hands the key presses and releases of a window to the application
// (ExampleApplication::keyboard); a key the application takes goes no
// further.

#include <osgGA/GUIEventHandler>

namespace zanOSG {

class ExampleApplication;

class KeyboardForwarder : public osgGA::GUIEventHandler {
public:
    // The application outlives the window that holds this handler.
    explicit KeyboardForwarder(ExampleApplication* app);

    bool handle(const osgGA::GUIEventAdapter& event, osgGA::GUIActionAdapter& action) override;

private:
    ExampleApplication* app_;
};

} // namespace zanOSG
