#pragma once
// What korvo_view shows: the scene builder of its viewer application. Each
// (re)load maps the model file onto the application's fresh simulation,
// adds the assembly and draws the model: the visual geometries of its
// bodies (Visuals bundle), and the collision shapes of every body that has
// no visual, and the deformed meshes.

#include <optional>
#include <string>

#include "korvo.zan/Result.h"

namespace zanOSG {
class ExampleApplication;
}

namespace KorvoExamples {

class KorvoViewScene {
public:
    KorvoViewScene(std::string modelFile, std::string bundlePath);

    // The scene builder: call on every load of the application's scene.
    void build(zanOSG::ExampleApplication& app);

    // The result of the last build; empty before the first.
    const std::optional<KorvoZan::Result>& lastResult() const { return lastResult_; }

private:
    std::string modelFile_;
    std::string bundlePath_;
    std::optional<KorvoZan::Result> lastResult_;
};

}  // namespace KorvoExamples
