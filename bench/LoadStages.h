#pragma once
// Korvo's load of model text into a new simulation, as load_korvo_string
// makes it, timed stage by stage: the bundles and the model text found, read
// and parsed; the analysis with the topological sort; the evaluation; the
// snapping that initialises the tree; the mapping onto the engine. The
// benchmark reports each stage's milliseconds per load as a counter.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "ChainModel.h"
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

namespace KorvoBench {

inline const std::string& standardBundlePath() {
    static const std::string path = std::string(KORVO_SOURCE_DIR) + "/bundles";
    return path;
}

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

enum LoadStage { Bundles, Analysis, Evaluation, Snapping, Mapping, LoadStageCount };

// One load, each stage timed apart; false when a stage failed.
inline bool loadByStages(const std::string& text, double seconds[LoadStageCount]) {
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    Korvo::Core::Api::KorvoContext context(KorvoZan::Internal::resolve_bundle_paths(standardBundlePath()));
    KorvoZan::register_bundles(context);
    auto reporter = context.internal->getErrorReporter();

    auto start = Clock::now();
    context.internal->claimForLoad();
    auto document = context.internal->parseString(text);
    seconds[Bundles] = secondsSince(start);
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
    seconds[Analysis] = secondsSince(start);

    start = Clock::now();
    Korvo::Core::Evaluator evaluator(context.internal->evaluatorContext(), reporter);
    auto root = evaluator.evalModel(declaration);
    seconds[Evaluation] = secondsSince(start);
    if (!root || context.hasErrors()) {
        return false;
    }

    start = Clock::now();
    root->triggerOnInit();
    seconds[Snapping] = secondsSince(start);

    start = Clock::now();
    auto mapper = std::make_shared<KorvoZan::KorvoToZanMapper>(simulation.get(), "<unknown>");
    auto assembly = mapper->mapObject(root);
    seconds[Mapping] = secondsSince(start);
    benchmark::DoNotOptimize(assembly);
    return mapper->getErrorReporter()->getErrors().empty();
}

// The chain of state.range(0) links, loaded by stages.
inline void KorvoLoadStages(benchmark::State& state) {
    static const char* const names[LoadStageCount] = {"bundles_ms", "analysis_ms", "evaluation_ms", "snapping_ms",
                                                      "mapping_ms"};
    const std::string text = chainModel(static_cast<int>(state.range(0)));
    double totals[LoadStageCount] = {};
    for (auto _ : state) {
        double seconds[LoadStageCount] = {};
        if (!loadByStages(text, seconds)) {
            state.SkipWithError("a stage of the chain's load failed");
            break;
        }
        double sum = 0;
        for (int i = 0; i < LoadStageCount; ++i) {
            totals[i] += seconds[i];
            sum += seconds[i];
        }
        state.SetIterationTime(sum);
    }
    for (int i = 0; i < LoadStageCount; ++i) {
        state.counters[names[i]] = benchmark::Counter(totals[i] * 1e3, benchmark::Counter::kAvgIterations);
    }
}

// The chain lengths and units the stage benchmark runs with, in every program that registers it.
inline void loadStageSizes(benchmark::internal::Benchmark* stages) {
    stages->Arg(10)->Arg(50)->Arg(200)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
}

}  // namespace KorvoBench
