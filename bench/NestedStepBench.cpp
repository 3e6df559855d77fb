// Stepping systems nested D deep (each level a model that holds the level
// below and one body) against the reference of the same D bodies in one
// system, for D from 100 to 2,000. Both are loaded through the engine
// loading API and stepped once before the timed steps; only the steps are
// timed (the thread's CPU time, the least of the rounds). Per depth the
// counters give the milliseconds of one step of each and the nested over
// the flat; the summary gives how the step time of each grows with D as an
// exponent (1 is linear, 2 quadratic). Nesting should cost nothing per
// step: the nested over the flat stays near 1 at every depth.
//
// Run it on one core: taskset -c 3 build/bench/bench_NestedStepBench

#include <benchmark/benchmark.h>

#include "BenchRounds.h"
#include "GrowthMain.h"
#include "NestedSystemsModel.h"
#include "ThreadSeconds.h"
#include "korvo.zan/KorvoZanApi.h"
#include "zanSDK/Simulation.h"


#include <algorithm>
#include <map>
#include <string>

namespace {

const std::string bundles = std::string(KORVO_SOURCE_DIR) + "/bundles";
const int TIMED_STEPS = 5;

// Seconds of one step of the model, which must load without errors.
double stepSeconds(const std::string& text) {
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    KorvoZan::Result result = KorvoZan::load_korvo_string(simulation.get(), text, bundles);
    if (!result.errors().empty()) return -1;
    simulation->add(result.assembly());
    simulation->stepForward();
    const double start = KorvoBench::threadSeconds();
    for (int i = 0; i < TIMED_STEPS; ++i) simulation->stepForward();
    return (KorvoBench::threadSeconds() - start) / TIMED_STEPS;
}

double leastStepSeconds(const std::string& text) {
    double least = 1e30;
    for (int round = 0; round < KorvoBench::benchRounds(); ++round) least = std::min(least, stepSeconds(text));
    return least;
}

std::map<std::string, std::map<long, double>> figures;

void BM_NestedStep(benchmark::State& state) {
    const int depth = int(state.range(0));
    for (auto _ : state) {
        const double nested = leastStepSeconds(KorvoBench::nestedSystems(depth));
        const double flat = leastStepSeconds(KorvoBench::flatSystem(depth));
        if (nested < 0 || flat < 0) {
            state.SkipWithError("a model did not load cleanly");
            return;
        }
        state.SetIterationTime(nested);
        state.counters["nested_step_ms"] = nested * 1e3;
        state.counters["flat_step_ms"] = flat * 1e3;
        state.counters["nested_over_flat"] = nested / flat;
        figures["nested systems"][depth] = nested;
        figures["one flat system"][depth] = flat;
    }
}

BENCHMARK(BM_NestedStep)
    ->Arg(100)
    ->Arg(200)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return KorvoBench::runThenPrintGrowth(argc, argv, figures, "step time");
}
