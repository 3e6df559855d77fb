#pragma once
// Korvo's load of model text into a new simulation, as load_korvo_string
// makes it, timed stage by stage: the bundles and the model text found, read
// and parsed (what it imports included); the analysis; the topological sort
// of the model's assignments; the evaluation; the snapping that initialises
// the tree; the mapping onto the engine; the freeing of everything the load
// made, simulation included. The benchmark reports each stage's
// milliseconds per load and its share of the whole load in percent, as
// counters.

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
#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "korvo.zan/KorvoZanApi.h"
#include "korvo.zan/ZanCache.h"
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

enum LoadStage { Bundles, Analysis, Sort, Evaluation, Snapping, Mapping, Freeing, LoadStageCount };

// Everything one load makes, declared in the order the load makes it, so
// that it is freed in the reverse order, as a load's own locals are.
struct StagedLoad {
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    Korvo::Core::Api::KorvoContext context{KorvoZan::Internal::resolve_bundle_paths(standardBundlePath())};
    std::shared_ptr<KorvoZan::ZanCache> cache = std::make_shared<KorvoZan::ZanCache>();
    std::shared_ptr<Korvo::ErrorReporter> reporter;
    std::shared_ptr<Korvo::Document> document;
    std::shared_ptr<Korvo::ModelDeclaration> declaration;
    std::shared_ptr<Korvo::Analysis::AnalysisContext> analysis;
    std::unique_ptr<Korvo::Core::Evaluator> evaluator;
    std::shared_ptr<Korvo::Core::Object> root;
    std::shared_ptr<KorvoZan::KorvoToZanMapper> mapper;
};

// Runs the stages of one load on `load`; false when a stage failed.
inline bool runStages(StagedLoad& load, const std::string& text, double seconds[LoadStageCount]) {
    KorvoZan::register_bundles(load.context);
    KorvoZan::register_plugins(load.context, load.cache);
    load.reporter = load.context.internal->getErrorReporter();

    auto start = Clock::now();
    load.context.internal->claimForLoad();
    load.document = load.context.internal->parseString(text);
    seconds[Bundles] = secondsSince(start);
    auto model = load.document ? load.document->findLastMemberOfType(Korvo::NodeType::ModelDeclaration) : nullptr;
    if (!model) {
        return false;
    }

    start = Clock::now();
    load.declaration = model->asModelDeclaration();
    load.analysis = Korvo::Core::Api::analyze(load.context, load.declaration);
    seconds[Analysis] = secondsSince(start);
    if (!load.analysis) {
        return false;
    }

    start = Clock::now();
    Korvo::TopologicalSort::sortForModelDeclaration(load.declaration, load.analysis->getSymbolTree(), load.reporter);
    seconds[Sort] = secondsSince(start);

    start = Clock::now();
    load.evaluator = std::make_unique<Korvo::Core::Evaluator>(load.context.internal->evaluatorContext(), load.reporter);
    load.root = load.evaluator->evalModel(load.declaration);
    seconds[Evaluation] = secondsSince(start);
    if (!load.root || load.context.hasErrors()) {
        return false;
    }

    start = Clock::now();
    load.root->triggerOnInit();
    seconds[Snapping] = secondsSince(start);

    start = Clock::now();
    load.mapper = std::make_shared<KorvoZan::KorvoToZanMapper>(load.simulation.get(), "<unknown>", load.cache);
    auto assembly = load.mapper->mapObject(load.root);
    seconds[Mapping] = secondsSince(start);
    benchmark::DoNotOptimize(assembly);
    return load.mapper->getErrorReporter()->getErrors().empty();
}

// One load, each stage timed apart, the freeing of all it made included;
// false when a stage failed.
inline bool loadByStages(const std::string& text, double seconds[LoadStageCount]) {
    auto load = std::make_unique<StagedLoad>();
    const bool loaded = runStages(*load, text, seconds);
    const auto start = Clock::now();
    load.reset();
    seconds[Freeing] = secondsSince(start);
    return loaded;
}

// Loads of the model text (its last model), stage by stage.
inline void loadTextByStages(benchmark::State& state, const std::string& text) {
    static const char* const names[LoadStageCount] = {"bundles", "analysis", "sort",   "evaluation",
                                                      "snapping", "mapping",  "freeing"};
    double totals[LoadStageCount] = {};
    for (auto _ : state) {
        double seconds[LoadStageCount] = {};
        if (!loadByStages(text, seconds)) {
            state.SkipWithError("a stage of the load failed");
            break;
        }
        double sum = 0;
        for (int i = 0; i < LoadStageCount; ++i) {
            totals[i] += seconds[i];
            sum += seconds[i];
        }
        state.SetIterationTime(sum);
    }
    double whole = 0;
    for (double total : totals) {
        whole += total;
    }
    for (int i = 0; i < LoadStageCount; ++i) {
        const std::string name = names[i];
        state.counters[name + "_ms"] = benchmark::Counter(totals[i] * 1e3, benchmark::Counter::kAvgIterations);
        state.counters[name + "_%"] = whole > 0 ? 100 * totals[i] / whole : 0;
    }
}

// The chain of state.range(0) links, loaded by stages.
inline void KorvoLoadStages(benchmark::State& state) {
    loadTextByStages(state, chainModel(static_cast<int>(state.range(0))));
}

// The chain lengths and units the stage benchmark runs with, in every program that registers it.
inline void loadStageSizes(benchmark::internal::Benchmark* stages) {
    stages->Arg(10)->Arg(50)->Arg(200)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
}

}  // namespace KorvoBench
