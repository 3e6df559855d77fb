// Snapping a generated serial chain of N hinge-joined bodies: a given base
// and N free links, each hinged to the one before. The chain is loaded as a
// member of a plain root, so loading does not snap it; each iteration loads
// a fresh tree (untimed) and times the solver alone. A hinge chain is placed
// one link per forced DOF, each forcing preceded by full sweeps over the
// open mates, so the cost grows about with N squared.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Physics3D/Snap/Snap.h"
#include "bundles/StandardBundles.h"
#include "korvo.core.api/KorvoCoreApi.h"

namespace {

std::string chainModel(int links) {
    std::string text =
        "Link is Physics3D.Bodies.RigidBody:\n"
        "    head is Physics3D.Charges.MateConnector\n"
        "    tail is Physics3D.Charges.MateConnector:\n"
        "        position: Math.Vec3.fromXYZ(1, 0, 0)\n"
        "Chain is Physics3D.System:\n"
        "    b0 is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.local_transform.position.x: 0\n"
        "        tail is Physics3D.Charges.MateConnector:\n"
        "            position: Math.Vec3.fromXYZ(1, 0, 0)\n";
    for (int i = 1; i <= links; ++i) {
        auto n = std::to_string(i);
        text += "    b" + n + " is Link\n";
        text += "    h" + n + " is Physics3D.Interactions.Hinge:\n";
        text += "        charges: [b" + std::to_string(i - 1) + ".tail, b" + n + ".head]\n";
    }
    return text + "Test:\n    chain is Chain\n";
}

// The loading context lives as long as the tree, so that freeing what the
// load built never falls into the timed solve.
struct Loaded {
    std::unique_ptr<Korvo::Core::Api::KorvoContext> context;
    std::shared_ptr<Korvo::Physics3D::System> chain;
};

Loaded load(const std::string& text) {
    Loaded loaded;
    loaded.context = std::make_unique<Korvo::Core::Api::KorvoContext>(
        std::vector<std::string>{std::string(KORVO_SOURCE_DIR) + "/bundles"});
    Korvo::Bundles::registerStandardBundles(*Korvo::Core::Api::getEvaluatorContext(*loaded.context));
    auto root = Korvo::Core::Api::loadModelFromString(text, std::string("Test"), *loaded.context);
    if (root && !loaded.context->hasErrors()) {
        loaded.chain = std::dynamic_pointer_cast<Korvo::Physics3D::System>(root->getObject("chain"));
    }
    return loaded;
}

// The last link's x once the chain is snapped straight out along x.
double lastLinkX(const Korvo::Core::Object& chain, int links) {
    auto body = std::dynamic_pointer_cast<Korvo::Physics3D::Bodies::Body>(chain.getObject("b" + std::to_string(links)));
    return body->kinematics()->local_transform()->position()->x();
}

void SnapHingeChain(benchmark::State& state) {
    const int links = static_cast<int>(state.range(0));
    const std::string text = chainModel(links);
    for (auto _ : state) {
        state.PauseTiming();
        auto loaded = load(text);
        auto chain = loaded.chain;
        if (!chain) {
            state.SkipWithError("the chain model did not load cleanly");
            break;
        }
        state.ResumeTiming();
        {
            Korvo::Physics3D::Snap::Snap solver;
            solver.snap(chain.get());
        }
        state.PauseTiming();
        bool straight = lastLinkX(*chain, links) == links;
        chain.reset();
        loaded = Loaded();
        if (!straight) {
            state.SkipWithError("the chain was not snapped straight");
            break;
        }
        state.ResumeTiming();
    }
    state.SetComplexityN(links);
}

}  // namespace

BENCHMARK(SnapHingeChain)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
