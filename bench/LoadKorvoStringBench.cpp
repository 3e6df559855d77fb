// Loading generated serial chains of N links through the engine loading
// API. One benchmark times load_korvo_string as a whole; the other runs the
// same load stage by stage and reports each stage's time per load: parse
// (the model and the bundles it needs), analysis (with the topological
// sort), evaluation with snapping (the tree's initialisation places the
// chain), and mapping onto the engine. Each link is a box on a hinge with a
// velocity motor, hinged to the link before it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "korvo.analysis/AnalysisContext.h"
#include "korvo.analysis/TopologicalSort.h"
#include "korvo.core.api/KorvoContext.h"
#include "korvo.core.api/KorvoContextInternal.h"
#include "korvo.core.api/KorvoCoreApi.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.eval/Evaluator.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.runtime/Object.h"
#include "korvo.zan/KorvoToZanMapper.h"
#include "korvo.zan/KorvoZanApi.h"
#include "zanSDK/Simulation.h"

namespace {

const std::string bundlePath = std::string(KORVO_SOURCE_DIR) + "/bundles";

std::string chainModel(int links) {
    std::string text =
        "Link is Physics3D.Bodies.RigidBody:\n"
        "    inertia.mass: 1.0\n"
        "    shape is Physics3D.Charges.Box:\n"
        "        size: Math.Vec3.fromXYZ(1, 0.1, 0.1)\n"
        "    head is Physics3D.Charges.MateConnector:\n"
        "        position: Math.Vec3.fromXYZ(-0.5, 0, 0)\n"
        "    tail is Physics3D.Charges.MateConnector:\n"
        "        position: Math.Vec3.fromXYZ(0.5, 0, 0)\n"
        "Chain is Physics3D.System:\n"
        "    l0 is Link:\n"
        "        kinematics.local_transform.position.x: 0\n";
    for (int i = 1; i < links; ++i) {
        const std::string n = std::to_string(i);
        const std::string charges = "        charges: [l" + std::to_string(i - 1) + ".tail, l" + n + ".head]\n";
        text += "    l" + n + " is Link\n";
        text += "    h" + n + " is Physics3D.Interactions.Hinge:\n" + charges;
        text += "    m" + n + " is Physics3D.Interactions.RotationalVelocityMotor:\n" + charges;
        text += "        desired_speed: 0.1\n";
    }
    return text;
}

void LoadKorvoString(benchmark::State& state) {
    const std::string text = chainModel(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
        auto result = KorvoZan::load_korvo_string(simulation.get(), text, bundlePath);
        if (!result.errors().empty()) {
            state.SkipWithError("the chain did not load cleanly");
            break;
        }
        benchmark::DoNotOptimize(result.assembly());
    }
    state.SetComplexityN(state.range(0));
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The stages of one load, each timed apart; false when a stage failed.
bool loadByStages(const std::string& text, double seconds[4]) {
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    Korvo::Core::Api::KorvoContext context(KorvoZan::Internal::resolve_bundle_paths(bundlePath));
    KorvoZan::register_bundles(context);
    auto reporter = context.internal->getErrorReporter();

    auto start = Clock::now();
    auto document = context.internal->parseString(text);
    seconds[0] = secondsSince(start);
    auto model = document ? document->findLastMemberOfType(Korvo::NodeType::ModelDeclaration) : nullptr;
    if (!model) {
        return false;
    }

    start = Clock::now();
    auto declaration = model->asModelDeclaration();
    auto analysis = Korvo::Core::Api::analyze(context, declaration);
    if (!analysis) {
        return false;
    }
    Korvo::TopologicalSort::sortForModelDeclaration(declaration, analysis->getSymbolTree(), reporter);
    seconds[1] = secondsSince(start);

    start = Clock::now();
    Korvo::Core::Evaluator evaluator(context.internal->evaluatorContext(), reporter);
    auto root = evaluator.evalModel(declaration);
    if (!root || context.hasErrors()) {
        return false;
    }
    root->triggerOnInit();
    seconds[2] = secondsSince(start);

    start = Clock::now();
    auto mapper = std::make_shared<KorvoZan::KorvoToZanMapper>(simulation.get(), "<unknown>");
    auto assembly = mapper->mapObject(root);
    seconds[3] = secondsSince(start);
    benchmark::DoNotOptimize(assembly);
    return mapper->getErrorReporter()->getErrors().empty();
}

void LoadKorvoStringByStage(benchmark::State& state) {
    const std::string text = chainModel(static_cast<int>(state.range(0)));
    double totals[4] = {0, 0, 0, 0};
    for (auto _ : state) {
        double seconds[4] = {0, 0, 0, 0};
        if (!loadByStages(text, seconds)) {
            state.SkipWithError("a stage of the chain's load failed");
            break;
        }
        for (int i = 0; i < 4; ++i) {
            totals[i] += seconds[i];
        }
        state.SetIterationTime(seconds[0] + seconds[1] + seconds[2] + seconds[3]);
    }
    const char* names[4] = {"parse_ms", "analysis_ms", "evaluation_ms", "mapping_ms"};
    for (int i = 0; i < 4; ++i) {
        state.counters[names[i]] = benchmark::Counter(totals[i] * 1e3, benchmark::Counter::kAvgIterations);
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(LoadKorvoString)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(LoadKorvoStringByStage)
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

BENCHMARK_MAIN();
