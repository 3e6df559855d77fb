// Loading generated serial chains of N links (ChainModel.h) through the
// engine loading API. One benchmark times load_korvo_string as a whole; the
// other runs the same load stage by stage (LoadStages.h) and reports each
// stage's time per load. MujocoLoadBench sets the same loads against
// MuJoCo's compiler, where MuJoCo is installed.

#include <benchmark/benchmark.h>

#include <string>

#include "ChainModel.h"
#include "LoadStages.h"

namespace {

void LoadKorvoString(benchmark::State& state) {
    const std::string text = KorvoBench::chainModel(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
        auto result = KorvoZan::load_korvo_string(simulation.get(), text, KorvoBench::standardBundlePath());
        if (!result.errors().empty()) {
            state.SkipWithError("the chain did not load cleanly");
            break;
        }
        benchmark::DoNotOptimize(result.assembly());
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(LoadKorvoString)->Arg(10)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(KorvoBench::KorvoLoadStages)->Apply(KorvoBench::loadStageSizes);

BENCHMARK_MAIN();
