#pragma once

namespace zanOSG {
class ExampleApplication;
}

namespace KorvoGlue {

// The viewer application's frames as Python calls them: without the
// interpreter lock, with a KeyboardInterrupt that a listener raised held
// until the work is whole and then thrown as PythonErrorPending.
class FrameLoop {
public:
    using Build = void (zanOSG::ExampleApplication::*)();

    // Builds the scene with `build` (loadScene or reloadScene).
    static void buildScene(zanOSG::ExampleApplication* app, Build build);
    // One frame; true when the simulation stepped.
    static bool frame(zanOSG::ExampleApplication* app);
    // The frame loop: Python's signals are handled once a frame (a
    // KeyboardInterrupt ends the loop), and the loop ends when the
    // interpreter does. The application's stop status.
    static int run(zanOSG::ExampleApplication* app);
};

}  // namespace KorvoGlue
