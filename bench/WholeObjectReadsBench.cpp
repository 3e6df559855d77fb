// Loads in which many members read one object of many valued paths as a
// whole, against the same loads where each reads one path of it, at N = 500,
// 2,000 and 8,000:
//   - N members `r_i is Physics3D.Bodies.RigidBody[]: [root]` over a body of
//     N assigned paths, against `r_i is Real[]: [root.v_i]`;
//   - a URDF robot of N revolute joints on one link (a star: every joint
//     refers to the link), against a serial chain of N revolute joints.
// Each load is load_korvo_string or load_korvo_file into a new simulation,
// along the standard bundles. The figures are the thread's CPU time, the
// least of the repetitions (--benchmark_repetitions), and the peak of the
// heap while the load runs and its result lives (every allocation is
// counted). The summary gives, for each series, the growth exponent of the
// time and of the peak from one size to the next and over the whole range
// (1 is linear, 2 quadratic; the goal is at most 1.2), and at each size the
// ratio of each whole-object series against its reference.
//
// Run it on one core: taskset -c 3 build/bench/bench_WholeObjectReadsBench
// --benchmark_repetitions=3

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "GrowthMain.h"
#include "HeapCounter.h"
#include "ThreadSeconds.h"
#include "korvo.zan/KorvoZanApi.h"
#include "zan/tests/TempDir.h"
#include "zanSDK/Simulation.h"

namespace {

const std::string bundles = std::string(KORVO_SOURCE_DIR) + "/bundles";

std::string bodyRead(int n, bool whole) {
    std::string text = "Body is Physics3D.Bodies.RigidBody:\n";
    for (int i = 0; i < n; ++i)
        text += "    v" + std::to_string(i) + " is Real: " + std::to_string(i) + "\n";
    text += "World is Physics3D.System:\n    root is Body\n";
    for (int i = 0; i < n; ++i)
        text += "    r" + std::to_string(i) +
                (whole ? " is Physics3D.Bodies.RigidBody[]: [root]\n" : " is Real[]: [root.v" + std::to_string(i) + "]\n");
    return text;
}

// N revolute joints, each on the first link (a star) or on the link before
// its own (a chain).
std::string robot(int joints, bool star) {
    const std::string mass = "<inertial><mass value=\"1\"/><inertia ixx=\"0.01\" ixy=\"0\" ixz=\"0\" iyy=\"0.01\" "
                             "iyz=\"0\" izz=\"0.01\"/></inertial>"
                             "<collision><geometry><box size=\"0.1 0.1 0.1\"/></geometry></collision>";
    std::string text = "<robot name=\"r\">\n<link name=\"l0\">" + mass + "</link>\n";
    for (int i = 1; i <= joints; ++i) {
        const std::string n = std::to_string(i);
        text += "<link name=\"l" + n + "\">" + mass + "</link>\n<joint name=\"j" + n +
                "\" type=\"revolute\"><parent link=\"l" + (star ? std::string("0") : std::to_string(i - 1)) +
                "\"/><child link=\"l" + n + "\"/><origin xyz=\"" + std::to_string(star ? 0.2 * i : 0.0) +
                " 0 0.2\"/><axis xyz=\"0 0 1\"/><limit lower=\"-1\" upper=\"1\" effort=\"1\" velocity=\"1\"/>"
                "</joint>\n";
    }
    return text + "</robot>\n";
}

// The robot's file and a model that imports it, in a folder of their own.
class RobotFiles {
public:
    RobotFiles(int joints, bool star)
        : model_(folder.write("world.korvo", "import \"" + folder.write("robot.urdf", robot(joints, star)) +
                                                 "\" as Robot\nWorld is Physics3D.System:\n    robot is Robot\n")) {}
    const std::string& model() const { return model_; }

private:
    zanTest::TempDir folder;
    std::string model_;
};

std::map<std::string, std::map<long, double>> seconds;
std::map<std::string, std::map<long, double>> peakBytes;

template <typename Load>
void measure(benchmark::State& state, const std::string& series, Load load) {
    for (auto _ : state) {
        const double start = KorvoBench::threadSeconds();
        bool clean = false;
        const double peak = double(peakBytesOf([&] {
            zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
            const KorvoZan::Result result = load(simulation.get());
            clean = result.errors().empty();
            return result.assembly();
        }));
        const double took = KorvoBench::threadSeconds() - start;
        state.SetIterationTime(took);
        KorvoBench::keepLeast(seconds[series], state.range(0), took);
        peakBytes[series][state.range(0)] = peak;
        state.counters["peak_MiB"] = peak / (1 << 20);
        if (!clean) state.SkipWithError("the model did not load cleanly");
    }
}

void BM_BodyReadWhole(benchmark::State& state) {
    const std::string text = bodyRead(int(state.range(0)), true);
    measure(state, "body read whole", [&](zanSDK::Simulation* s) {
        return KorvoZan::load_korvo_string(s, text, bundles, "World");
    });
}
void BM_BodyReadByPath(benchmark::State& state) {
    const std::string text = bodyRead(int(state.range(0)), false);
    measure(state, "body read path by path (reference)", [&](zanSDK::Simulation* s) {
        return KorvoZan::load_korvo_string(s, text, bundles, "World");
    });
}
void BM_UrdfStar(benchmark::State& state) {
    const RobotFiles files(int(state.range(0)), true);
    measure(state, "URDF star", [&](zanSDK::Simulation* s) { return KorvoZan::load_korvo_file(s, files.model(), bundles); });
}
void BM_UrdfChain(benchmark::State& state) {
    const RobotFiles files(int(state.range(0)), false);
    measure(state, "URDF chain (reference)",
            [&](zanSDK::Simulation* s) { return KorvoZan::load_korvo_file(s, files.model(), bundles); });
}

void sizes(benchmark::internal::Benchmark* series) {
    series->Arg(500)->Arg(2000)->Arg(8000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_BodyReadWhole)->Apply(sizes);
BENCHMARK(BM_BodyReadByPath)->Apply(sizes);
BENCHMARK(BM_UrdfStar)->Apply(sizes);
BENCHMARK(BM_UrdfChain)->Apply(sizes);

void printPeakGrowth() {
    for (const auto& [series, bySize] : peakBytes) {
        if (bySize.size() < 2) continue;
        const auto& first = *bySize.begin();
        const auto& last = *bySize.rbegin();
        std::printf("%s, %ld to %ld (%.1f MiB to %.1f MiB): peak heap grows as N^%.2f (%s)\n", series.c_str(),
                    first.first, last.first, first.second / (1 << 20), last.second / (1 << 20),
                    KorvoBench::growthExponent(first.first, first.second, last.first, last.second),
                    KorvoBench::stepwiseGrowth(bySize).c_str());
    }
}

void printRatios(const char* what, const std::map<std::string, std::map<long, double>>& figures, const char* whole,
                 const char* reference) {
    const auto a = figures.find(whole);
    const auto b = figures.find(reference);
    if (a == figures.end() || b == figures.end()) return;
    for (const auto& [size, value] : a->second)
        if (auto other = b->second.find(size); other != b->second.end())
            std::printf("%s, N = %ld: %s against %s: %.2f\n", what, size, whole, reference, value / other->second);
}

}  // namespace

int main(int argc, char** argv) {
    KorvoBench::runThenPrintGrowth(argc, argv, seconds, "time");
    printPeakGrowth();
    for (const auto& [what, figures] : {std::pair<const char*, const decltype(seconds)&>{"time", seconds},
                                        std::pair<const char*, const decltype(seconds)&>{"peak heap", peakBytes}}) {
        printRatios(what, figures, "body read whole", "body read path by path (reference)");
        printRatios(what, figures, "URDF star", "URDF chain (reference)");
    }
    return 0;
}
