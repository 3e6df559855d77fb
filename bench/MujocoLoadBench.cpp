// Model text to a running simulation, Korvo against MuJoCo's compiler, on
// the same serial chain of hinged links (ChainModel.h): load_korvo_string
// into a new simulation, against mj_loadXML of the equivalent MJCF (from
// memory) and mj_makeData. Loads in a warm process are timed here; a first
// load in a process is timed in a child process of this program, one load
// per child. MuJoCo's XML reader refuses bodies nested deeper than about
// 97, so the two are compared at 10 and 50 links and Korvo goes on alone to
// 200 and 1,000. Korvo's load is also timed stage by stage (LoadStages.h).
// After the table: the ratios of the medians.

#include <benchmark/benchmark.h>

#include <mujoco/mujoco.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include "ChainModel.h"
#include "LoadStages.h"
#include "MedianReporter.h"
#include "korvo.bundle/BundleCache.h"

namespace {

using KorvoBench::Clock;
using KorvoBench::secondsSince;

bool loadKorvo(const std::string& text) {
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    auto result = KorvoZan::load_korvo_string(simulation.get(), text, KorvoBench::standardBundlePath());
    benchmark::DoNotOptimize(result.assembly());
    return result.errors().empty();
}

// The MJCF text as the one file of a virtual file system.
class MjcfInMemory {
public:
    explicit MjcfInMemory(const std::string& text) : vfs(new mjVFS) {
        mj_defaultVFS(vfs.get());
        if (mj_makeEmptyFileVFS(vfs.get(), "chain.xml", static_cast<int>(text.size())) == 0) {
            std::memcpy(vfs->filedata[mj_findFileVFS(vfs.get(), "chain.xml")], text.data(), text.size());
        }
    }
    ~MjcfInMemory() { mj_deleteVFS(vfs.get()); }

    bool load() const {
        char error[1000] = "";
        mjModel* model = mj_loadXML("chain.xml", vfs.get(), error, sizeof error);
        if (!model) {
            return false;
        }
        mjData* data = mj_makeData(model);
        benchmark::DoNotOptimize(data);
        mj_deleteData(data);
        mj_deleteModel(model);
        return true;
    }

private:
    std::unique_ptr<mjVFS> vfs;
};

void KorvoLoad(benchmark::State& state) {
    const std::string text = KorvoBench::chainModel(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!loadKorvo(text)) {
            state.SkipWithError("the chain did not load cleanly");
            break;
        }
    }
}

// The same loads with the process-wide bundle cache off: as every load was
// before there was one.
void KorvoLoadWithoutCache(benchmark::State& state) {
    auto& cache = Korvo::Bundle::BundleCache::instance();
    cache.setEnabled(false);
    KorvoLoad(state);
    cache.setEnabled(true);
    loadKorvo(KorvoBench::chainModel(2));
}

void MujocoLoad(benchmark::State& state) {
    MjcfInMemory mjcf(KorvoBench::chainMjcf(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        if (!mjcf.load()) {
            state.SkipWithError("MuJoCo did not load the chain");
            break;
        }
    }
}

// ---- first loads, one per child process ------------------------------------

const char* const kFirstLoadFlag = "--first-load=";

// In a child: one load of the given kind and size, its seconds on standard output.
int firstLoad(const std::string& request) {
    const bool korvo = request.rfind("korvo:", 0) == 0;
    const int links = std::atoi(request.substr(request.find(':') + 1).c_str());
    if (korvo) {
        const std::string text = KorvoBench::chainModel(links);
        const auto start = Clock::now();
        const bool ok = loadKorvo(text);
        const double seconds = secondsSince(start);
        std::printf("%.9f\n", ok ? seconds : -1.0);
    } else {
        MjcfInMemory mjcf(KorvoBench::chainMjcf(links));
        const auto start = Clock::now();
        const bool ok = mjcf.load();
        const double seconds = secondsSince(start);
        std::printf("%.9f\n", ok ? seconds : -1.0);
    }
    return 0;
}

// The seconds a child reports for its one load; negative on failure.
double timeInChild(const std::string& request) {
    char self[4096] = "";
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return -1.0;
    }
    self[length] = '\0';
    const std::string command = "'" + std::string(self) + "' " + kFirstLoadFlag + request + " 2>/dev/null";
    FILE* child = popen(command.c_str(), "r");
    if (!child) {
        return -1.0;
    }
    double seconds = -1.0;
    if (std::fscanf(child, "%lf", &seconds) != 1) {
        seconds = -1.0;
    }
    pclose(child);
    return seconds;
}

void firstLoads(benchmark::State& state, const char* kind) {
    const std::string request = std::string(kind) + ":" + std::to_string(state.range(0));
    for (auto _ : state) {
        const double seconds = timeInChild(request);
        if (seconds < 0) {
            state.SkipWithError("the child's load failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

void KorvoFirstLoad(benchmark::State& state) { firstLoads(state, "korvo"); }
void MujocoFirstLoad(benchmark::State& state) { firstLoads(state, "mujoco"); }

class RatioReporter : public KorvoBench::MedianReporter {
protected:
    void summarize() override {
        for (const char* links : {"10", "50"}) {
            ratio("warm load", "KorvoLoad", "MujocoLoad", links, false);
            ratio("warm load without the bundle cache", "KorvoLoadWithoutCache", "MujocoLoad", links, false);
            ratio("first load in a process", "KorvoFirstLoad", "MujocoFirstLoad", links,
                  true);
        }
    }

private:
    // Korvo's time over MuJoCo's: below 1, Korvo is faster. CPU time for
    // loads in this process, the children's own clock for first loads.
    void ratio(const char* what, const std::string& ours, const std::string& theirs, const std::string& links,
               bool real) {
        const double* korvo = real ? realTime(ours, links) : time(ours, links);
        const double* mujoco = real ? realTime(theirs, links) : time(theirs, links);
        if (korvo && mujoco) {
            std::printf("%s, %s links: Korvo / MuJoCo = %.2f\n", what, links.c_str(), *korvo / *mujoco);
        }
    }
};

}  // namespace

BENCHMARK(KorvoLoad)->Arg(10)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(KorvoLoadWithoutCache)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(MujocoLoad)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(KorvoFirstLoad)->Arg(10)->Arg(50)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(MujocoFirstLoad)->Arg(10)->Arg(50)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(KorvoBench::KorvoLoadStages)->Apply(KorvoBench::loadStageSizes);

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kFirstLoadFlag, std::strlen(kFirstLoadFlag)) == 0) {
            return firstLoad(argv[i] + std::strlen(kFirstLoadFlag));
        }
    }
    // The process's first load makes what later loads find in the cache.
    loadKorvo(KorvoBench::chainModel(2));
    RatioReporter reporter;
    return KorvoBench::MedianReporter::run(argc, argv, reporter);
}
