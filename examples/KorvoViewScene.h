#pragma once
// What korvo_view shows: the scene builder of its viewer application. Each
// (re)load maps the model file onto the application's fresh simulation,
// adds the assembly and draws the model: the visual geometries of its
// bodies (Visuals bundle), and the collision shapes of every body that has
// no visual, and the deformed meshes; when nothing at all is drawn, a
// warning says why (no 3-D body, no shape, a load with errors). Serving,
// it also adds the signal listeners and hands the scene to the remote
// control (OsgZimoAdapter), whose server keeps its endpoint across reloads.

#include <memory>
#include <optional>
#include <string>

#include "korvo.zan/Result.h"
#include "zan/ref_ptr.h"

namespace zanOSG {
class ExampleApplication;
}
namespace KorvoZan {
class OsgZimoAdapter;
}

namespace KorvoExamples {

class KorvoViewScene {
public:
    KorvoViewScene(std::string modelFile, std::string bundlePath);
    ~KorvoViewScene();

    // Serves the model's robots on the ZeroMQ endpoint from the next build
    // on.
    void serve(const std::string& endpoint);

    // The scene builder: call on every load of the application's scene.
    void build(zanOSG::ExampleApplication& app);

    // Why the last build could not serve (the endpoint cannot be bound, for
    // one); empty when it served or was not asked to.
    const std::string& serveError() const { return serveError_; }

    // The result of the last build; empty before the first.
    const std::optional<KorvoZan::Result>& lastResult() const { return lastResult_; }

private:
    std::string modelFile_;
    std::string bundlePath_;
    std::optional<KorvoZan::Result> lastResult_;
    std::string endpoint_;
    std::string serveError_;
    zan::ref_ptr<KorvoZan::OsgZimoAdapter> adapter_;
};

}  // namespace KorvoExamples
