// Loading models that grow in one direction through the engine loading API
// (parse, analysis, evaluation, mapping), with the time and the exact peak
// of heap use of each load:
//   - systems nested 10, 100 and 1,000 deep, each level a model of its own
//     that holds the level below and one body;
//   - a track of 100, 1,000 and 10,000 links around four wheels, built and
//     stepped once.
// The summary gives, for each series, how time and peak memory grow from one
// size to the next as an exponent of the size (1 is linear). Beside the
// loads, the engine's own changes one object at a time, 2,000 to 32,000 of
// them, with how their time grows:
//   - Assembly.add: bodies added one by one to an assembly in a simulation;
//   - Simulation.remove: bodies removed one by one from a simulation, in the
//     order they were added.

#include <benchmark/benchmark.h>

#include "GrowthExponent.h"
#include "HeapCounter.h"
#include "NestedSystemsModel.h"
#include "ThreadSeconds.h"
#include "korvo.zan/KorvoZanApi.h"
#include "zan/RigidBody.h"
#include "zanSDK/Assembly.h"
#include "zanSDK/Simulation.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

const std::string bundles = std::string(KORVO_SOURCE_DIR) + "/bundles";

std::string track(int links) {
    return "T is Physics3D.System:\n"
           "    track is Vehicles.Tracks.System:\n"
           "        belt becomes Vehicles.Tracks.FixedLinkCountBelt:\n"
           "            link_count: " +
           std::to_string(links) +
           "\n"
           "            link_description becomes Vehicles.Tracks.BoxLinkDescription:\n"
           "                width: 0.5\n"
           "                height: 0.04\n"
           "        sprocket is Vehicles.Tracks.RigidCylindricalSprocket:\n"
           "            radius: 0.35\n"
           "            local_transform.position.x: 1.5\n"
           "        idler is Vehicles.Tracks.RigidCylindricalIdler:\n"
           "            local_transform.position.x: -1.5\n"
           "        road_wheels: [track.sprocket, track.idler]\n";
}

// Loads the text into a new simulation and steps it once.
bool loadAndStep(const std::string& text) {
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    KorvoZan::Result result = KorvoZan::load_korvo_string(simulation.get(), text, bundles);
    simulation->add(result.assembly());
    simulation->stepForward();
    return result.errors().empty();
}

struct Figures {
    double seconds;
    double peakBytes;
};
std::map<std::string, std::map<long, Figures>> figures;

void measure(benchmark::State& state, const char* series, const std::string& text) {
    for (auto _ : state) {
        const double start = KorvoBench::threadSeconds();
        bool clean = true;
        const double peak = double(peakBytesOf([&] { return clean = loadAndStep(text); }));
        const double seconds = KorvoBench::threadSeconds() - start;
        if (!clean) state.SkipWithError("the model did not load cleanly");
        state.SetIterationTime(seconds);
        state.counters["peak_MiB"] = peak / (1 << 20);
        figures[series][state.range(0)] = {seconds, peak};
    }
}

void BM_NestedSystems(benchmark::State& state) {
    measure(state, "nested systems", KorvoBench::nestedSystems(int(state.range(0))));
}

void BM_TrackLinks(benchmark::State& state) {
    measure(state, "track links", track(int(state.range(0))));
}

// Bodies of mass 1 without geometries: what is measured is the change alone.
std::vector<zan::ref_ptr<zan::RigidBody>> bodies(long count) {
    std::vector<zan::ref_ptr<zan::RigidBody>> made;
    for (long i = 0; i < count; ++i) {
        made.push_back(new zan::RigidBody());
        made.back()->getMassProperties()->setMass(1);
        made.back()->getMassProperties()->setInertiaTensor(zan::Vec3(1, 1, 1));
    }
    return made;
}

std::map<std::string, std::map<long, double>> changeSeconds;

// Writes over more memory than the caches hold, so that every size starts
// from memory, as a large one does anyway: otherwise the smaller sizes,
// which the preparation leaves in the cache, look cheaper per change and
// the exponent shows the cache's size rather than the change's cost.
void evictCaches() {
    static std::vector<char> sweep(std::size_t(256) << 20);
    for (std::size_t i = 0; i < sweep.size(); i += 64) sweep[i] = char(sweep[i] + 1);
    benchmark::DoNotOptimize(sweep.data());
}

// Times `change` on each body, after `prepare` on each.
template <typename Prepare, typename Change>
void measureChanges(benchmark::State& state, const char* series, Prepare prepare, Change change) {
    for (auto _ : state) {
        zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
        zan::ref_ptr<zanSDK::Assembly> assembly = new zanSDK::Assembly();
        simulation->add(assembly.get());
        const auto made = bodies(state.range(0));
        for (const auto& b : made) prepare(*simulation, *assembly, b.get());
        evictCaches();
        const double start = KorvoBench::threadSeconds();
        for (const auto& b : made) change(*simulation, *assembly, b.get());
        const double seconds = KorvoBench::threadSeconds() - start;
        state.SetIterationTime(seconds);
        KorvoBench::keepLeast(changeSeconds[series], state.range(0), seconds);
    }
}

void BM_AssemblyAdd(benchmark::State& state) {
    measureChanges(
        state, "Assembly.add", [](zanSDK::Simulation&, zanSDK::Assembly&, zan::RigidBody*) {},
        [](zanSDK::Simulation&, zanSDK::Assembly& assembly, zan::RigidBody* body) { assembly.add(body); });
}

void BM_SimulationRemove(benchmark::State& state) {
    measureChanges(
        state, "Simulation.remove",
        [](zanSDK::Simulation& simulation, zanSDK::Assembly&, zan::RigidBody* body) { simulation.add(body); },
        [](zanSDK::Simulation& simulation, zanSDK::Assembly&, zan::RigidBody* body) { simulation.remove(body); });
}

// 2,000 to 32,000 changes, each size doubling the last.
void changeCounts(benchmark::internal::Benchmark* b) {
    for (long n = 2000; n <= 32000; n *= 2) b->Arg(n);
    b->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_AssemblyAdd)->Apply(changeCounts);
BENCHMARK(BM_SimulationRemove)->Apply(changeCounts);

BENCHMARK(BM_NestedSystems)->Arg(10)->Arg(100)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackLinks)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void printSummary() {
    for (const auto& [series, bySize] : figures) {
        const std::pair<const long, Figures>* previous = nullptr;
        for (const auto& entry : bySize) {
            if (previous) {
                const auto [from, before] = *previous;
                const auto [to, after] = entry;
                std::printf("%s, %ld to %ld: time grows as N^%.2f, peak heap as N^%.2f\n", series.c_str(), from, to,
                            KorvoBench::growthExponent(from, before.seconds, to, after.seconds),
                            KorvoBench::growthExponent(from, before.peakBytes, to, after.peakBytes));
            }
            previous = &entry;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    KorvoBench::printGrowth(changeSeconds, "time");
    return 0;
}
