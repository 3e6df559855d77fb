// Loading a generated model through loadModelFromString: parse, analysis,
// topological sort and evaluation of one model with N members, each member
// reading the one before it.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <string>

#include "korvo.core.api/KorvoContext.h"
#include "korvo.core.api/KorvoCoreApi.h"
#include "korvo.runtime/Object.h"

namespace {

std::string generatedModel(int members) {
    std::string text = "Part:\n    size is Real: 1.0\n\nBig:\n    m0 is Real: 0.5\n";
    for (int i = 1; i < members; ++i) {
        const std::string name = "m" + std::to_string(i);
        if (i % 10 == 0) {
            text += "    " + name + " is Part\n";
            text += "    " + name + ".size: m" + std::to_string(i - 1) + " + 2.0\n";
        } else if (i % 10 == 1 && i > 1) {
            text += "    " + name + " is Real: m" + std::to_string(i - 1) + ".size + 1.0\n";
        } else {
            text += "    " + name + " is Real: m" + std::to_string(i - 1) + " + 1.0\n";
        }
    }
    return text;
}

void LoadGeneratedModel(benchmark::State& state) {
    const std::string text = generatedModel(static_cast<int>(state.range(0)));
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
