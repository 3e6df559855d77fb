// Loading a generated model through loadModelFromString: parse, analysis,
// topological sort and evaluation of one model with N members, each member
// reading the one before it.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <string>

#include "GeneratedModel.h"
#include "korvo.core.api/KorvoContext.h"
#include "korvo.core.api/KorvoCoreApi.h"
#include "korvo.runtime/Object.h"

namespace {

void LoadGeneratedModel(benchmark::State& state) {
    const std::string text = KorvoBench::generatedModel(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Korvo::Core::Api::KorvoContext ctx(std::vector<std::string>{});
        auto root = Korvo::Core::Api::loadModelFromString(text, std::nullopt, ctx);
        if (!root || ctx.hasErrors()) {
            state.SkipWithError("the generated model did not load cleanly");
            break;
        }
        benchmark::DoNotOptimize(root);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(LoadGeneratedModel)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
