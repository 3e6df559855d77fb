// Walks of trees that a program builds far deeper than any model file nests,
// each series over depths from 12,500 to 200,000 levels:
//   - a chain of plain objects, each the member "next" of the one above:
//     written as JSON text, and freed;
//   - a chain of Physics3D systems with their owners and poses set, as the
//     evaluator sets them, and a robot at the bottom: initialised (the root
//     snaps the whole tree), searched for the remote session's robots and
//     for the output listener's outputs;
//   - a chain of engine assemblies with a box body on each level: added to
//     a simulation and taken out again, searched by name for the deepest
//     body, exported as model text, read by the input listener and by the
//     shape cache, and freed.
// The tree is built before each measurement and freed after it, untimed
// (but for the series that free it); the time is the thread's CPU time, the
// least of the repetitions (--benchmark_repetitions). The summary gives, for
// each series, the growth exponent of the time from one depth to the next
// and over the whole range (1 is linear, 2 quadratic), and names the series
// that grows fastest.
//
// Run it on one core: taskset -c 3 build/bench/bench_DeepChainBench --benchmark_repetitions=3

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "GrowthMain.h"
#include "ThreadSeconds.h"
#include "korvo.runtime/Object.h"
#include "korvo.zan/ZanCache.h"
#include "korvo.zan/export/ZanToKorvoMapper.h"
#include "korvo.zan/remote/RobotDiscovery.h"
#include "korvo.zan/signals/InputSignalListener.h"
#include "korvo.zan/signals/OutputSignalListener.h"
#include "korvo.zan/tests/DeepChains.h"
#include "zanSDK/Simulation.h"

namespace {

using Korvo::Core::Any;
using Korvo::Core::Object;
using KorvoZan::Testing::assemblyChain;

const std::string bundles = std::string(KORVO_SOURCE_DIR) + "/bundles";

// The least time of each series and depth.
std::map<std::string, std::map<long, double>> figures;

// Builds the tree anew for every iteration and times the call on it alone.
template <typename Tree>
void measure(benchmark::State& state, const char* series, const std::function<Tree(int)>& build,
             const std::function<void(Tree&)>& call) {
    for (auto _ : state) {
        Tree tree = build(int(state.range(0)));
        const double start = KorvoBench::threadSeconds();
        call(tree);
        const double seconds = KorvoBench::threadSeconds() - start;
        state.SetIterationTime(seconds);
        KorvoBench::keepLeast(figures[series], state.range(0), seconds);
    }
}

std::shared_ptr<Object> objectChain(int levels) {
    auto root = std::make_shared<Object>();
    auto at = root;
    for (int i = 0; i < levels; ++i) {
        auto below = std::make_shared<Object>();
        at->setDynamic("next", Any::fromObject(below));
        at = below;
    }
    return root;
}

std::shared_ptr<Korvo::Physics3D::System> systemChain(int levels) {
    return KorvoZan::Testing::systemChain(levels, KorvoZan::Testing::robot(bundles));
}

using Objects = std::shared_ptr<Object>;
using Systems = std::shared_ptr<Korvo::Physics3D::System>;

void BM_ObjectChainJson(benchmark::State& state) {
    measure<Objects>(state, "object chain, JSON text", objectChain,
                     [](Objects& root) { benchmark::DoNotOptimize(root->toJson()); });
}

void BM_ObjectChainFreed(benchmark::State& state) {
    measure<Objects>(state, "object chain, freed", objectChain, [](Objects& root) { root.reset(); });
}

void BM_SystemChainInitialised(benchmark::State& state) {
    measure<Systems>(state, "system chain, initialised", systemChain, [](Systems& root) { root->triggerOnInit(); });
}

void BM_SystemChainRobots(benchmark::State& state) {
    measure<Systems>(state, "system chain, robots found", systemChain, [](Systems& root) {
        benchmark::DoNotOptimize(KorvoZan::createRobotInputOutputList(root));
    });
}

void BM_SystemChainOutputs(benchmark::State& state) {
    measure<Systems>(state, "system chain, outputs found", systemChain, [](Systems& root) {
        zanSDK::AssemblyRef assembly = new zanSDK::Assembly();
        zan::ref_ptr<KorvoZan::OutputSignalListener> listener = new KorvoZan::OutputSignalListener(assembly.get(), root);
    });
}

void BM_AssemblyChainJoinsAndLeaves(benchmark::State& state) {
    measure<zanSDK::AssemblyRef>(state, "assembly chain, joins and leaves a simulation", assemblyChain,
                                 [](zanSDK::AssemblyRef& root) {
                                     zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
                                     simulation->add(root.get());
                                     simulation->remove(root.get());
                                 });
}

void BM_AssemblyChainFoundByName(benchmark::State& state) {
    const std::string deepest = KorvoZan::Testing::bodyName(int(state.range(0)) - 1);
    measure<zanSDK::AssemblyRef>(state, "assembly chain, deepest body found by name", assemblyChain,
                                 [&](zanSDK::AssemblyRef& root) {
                                     benchmark::DoNotOptimize(root->getRigidBody(deepest, true));
                                 });
}

void BM_AssemblyChainExported(benchmark::State& state) {
    measure<zanSDK::AssemblyRef>(state, "assembly chain, exported", assemblyChain, [](zanSDK::AssemblyRef& root) {
        KorvoZan::ZanToKorvoMapper exporter(nullptr, KorvoZan::ZanToKorvoTrimeshMode::INLINE);
        benchmark::DoNotOptimize(exporter.assemblyToKorvo(root));
    });
}

void BM_AssemblyChainInputListener(benchmark::State& state) {
    measure<zanSDK::AssemblyRef>(state, "assembly chain, read by the input listener", assemblyChain,
                                 [](zanSDK::AssemblyRef& root) {
                                     zan::ref_ptr<KorvoZan::InputSignalListener> listener =
                                         new KorvoZan::InputSignalListener(root.get());
                                 });
}

void BM_AssemblyChainCached(benchmark::State& state) {
    measure<zanSDK::AssemblyRef>(state, "assembly chain, shapes cached", assemblyChain,
                                 [](zanSDK::AssemblyRef& root) {
                                     KorvoZan::ZanCache cache;
                                     cache.cacheShapes(root);
                                 });
}

void BM_AssemblyChainFreed(benchmark::State& state) {
    measure<zanSDK::AssemblyRef>(state, "assembly chain, freed", assemblyChain,
                                 [](zanSDK::AssemblyRef& root) { root = nullptr; });
}

void depths(benchmark::internal::Benchmark* series) {
    for (long n : {12500, 25000, 50000, 100000, 200000}) series->Arg(n);
    series->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ObjectChainJson)->Apply(depths);
BENCHMARK(BM_ObjectChainFreed)->Apply(depths);
BENCHMARK(BM_SystemChainInitialised)->Apply(depths);
BENCHMARK(BM_SystemChainRobots)->Apply(depths);
BENCHMARK(BM_SystemChainOutputs)->Apply(depths);
BENCHMARK(BM_AssemblyChainJoinsAndLeaves)->Apply(depths);
BENCHMARK(BM_AssemblyChainFoundByName)->Apply(depths);
BENCHMARK(BM_AssemblyChainExported)->Apply(depths);
BENCHMARK(BM_AssemblyChainInputListener)->Apply(depths);
BENCHMARK(BM_AssemblyChainCached)->Apply(depths);
BENCHMARK(BM_AssemblyChainFreed)->Apply(depths);

// The series whose time grows fastest from the least depth to the largest.
void printWorst() {
    std::pair<std::string, double> worst{"", 0.0};
    for (const auto& [series, bySize] : figures) {
        if (bySize.size() < 2) continue;
        const auto& first = *bySize.begin();
        const auto& last = *bySize.rbegin();
        const double exponent = KorvoBench::growthExponent(first.first, first.second, last.first, last.second);
        if (worst.first.empty() || exponent > worst.second) worst = {series, exponent};
    }
    if (!worst.first.empty()) std::printf("Worst: %s, time grows as N^%.2f\n", worst.first.c_str(), worst.second);
}

}  // namespace

int main(int argc, char** argv) {
    const int status = KorvoBench::runThenPrintGrowth(argc, argv, figures, "time");
    printWorst();
    return status;
}
