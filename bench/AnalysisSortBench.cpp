// Analysis and topological sort of one generated model with N members whose
// values form a chain (each member reads the one before it). Parsing is not
// timed. The time per member should stay flat from 1,000 to 10,000 members.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "korvo.analysis/AnalysisContext.h"
#include "korvo.analysis/TopologicalSort.h"
#include "korvo.core.api/KorvoContext.h"
#include "korvo.core.api/KorvoCoreApi.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"

namespace {

std::string chainModel(int members) {
    std::string text = "Chain:\n    m0 is Real: 0.5\n";
    for (int i = 1; i < members; ++i)
        text += "    m" + std::to_string(i) + " is Real: m" + std::to_string(i - 1) + " * 2 + 1.0\n";
    return text;
}

void BM_AnalyzeAndSortChain(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    const std::string text = chainModel(members);
    std::unique_ptr<Korvo::Core::Api::KorvoContext> context;
    for (auto _ : state) {
        state.PauseTiming();
        context.reset();  // drops the previous run's trees while untimed
        context = std::make_unique<Korvo::Core::Api::KorvoContext>(std::vector<std::string>{});
        auto document = Korvo::Core::Api::parseFromString(text, *context).first;
        auto model = document->findLastMemberOfType(Korvo::NodeType::ModelDeclaration)->asModelDeclaration();
        state.ResumeTiming();

        auto analysis = Korvo::Core::Api::analyze(*context, model);
        Korvo::TopologicalSort::sortForModelDeclaration(model, analysis->getSymbolTree(),
                                                        analysis->getErrorReporter());
        benchmark::DoNotOptimize(model->getTopologicalSort().size());

        state.PauseTiming();
        if (model->getTopologicalSort().size() != static_cast<std::size_t>(members))
            state.SkipWithError("not every member was sorted");
        state.ResumeTiming();
    }
    state.SetComplexityN(members);
}

BENCHMARK(BM_AnalyzeAndSortChain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
