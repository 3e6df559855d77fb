// Loading a URDF robot into a simulation: a generated serial arm of N links
// (a box and a revolute joint with limits each, the axes alternating between
// y and z) loaded by Korvo (load_korvo_file of a model that imports the
// file, the assembly added to a new simulation), by DART's URDF loader
// (DartLoader::parseSkeleton, the skeleton added to a new world) and by
// MuJoCo's model compiler (mj_loadXML on the same file, then mj_makeData).
// BM_KorvoImport times the URDF import's own share of Korvo's load, and
// BM_KorvoStages times Korvo's load stage by stage. The *Humanoid
// benchmarks load the humanoid of 60 links, 27 of them on fixed joints
// (HumanoidScene.h), each loader as above. Each
// loader loads a small robot once before the benchmarks run, so that every
// timed load is a load in a warm process. After the table it prints each
// time and Korvo's ratio against the two.
//
// Built only where Debian's libdart-utils-urdf-dev and libmujoco-dev are
// installed (KORVO_BENCH_DEPS=1 bash scripts/setup). The machine is shared:
// run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// so that the three loaders alternate and the medians are compared.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <dart/simulation/World.hpp>
#include <dart/utils/urdf/DartLoader.hpp>
#include <mujoco/mujoco.h>

#include "HumanoidScene.h"
#include "LoadStages.h"
#include "MedianReporter.h"
#include "korvo-urdf-plugin/UrdfPlugin.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.utils/Files.h"
#include "korvo.nodes/Document.h"
#include "korvo.zan/KorvoZanApi.h"
#include "zanSDK/Simulation.h"

namespace {

std::string link(int i) {
    const std::string name = "link" + std::to_string(i);
    return "  <link name=\"" + name +
           "\">\n"
           "    <inertial><origin xyz=\"0 0 0.15\"/><mass value=\"1\"/>"
           "<inertia ixx=\"0.008\" ixy=\"0\" ixz=\"0\" iyy=\"0.008\" iyz=\"0\" izz=\"0.002\"/></inertial>\n"
           "    <collision><origin xyz=\"0 0 0.15\"/><geometry><box size=\"0.1 0.1 0.3\"/></geometry></collision>\n"
           "  </link>\n";
}

std::string serialArm(int links) {
    std::string text = "<robot name=\"serial\">\n" + link(0);
    for (int i = 1; i < links; ++i) {
        text += link(i);
        text += "  <joint name=\"joint" + std::to_string(i) + "\" type=\"revolute\">\n    <parent link=\"link" +
                std::to_string(i - 1) + "\"/><child link=\"link" + std::to_string(i) +
                "\"/>\n    <origin xyz=\"0 0 0.3\"/><axis xyz=\"" + (i % 2 ? "0 1 0" : "0 0 1") +
                "\"/>\n    <limit lower=\"-3\" upper=\"3\" effort=\"100\" velocity=\"2\"/>\n  </joint>\n";
    }
    return text + "</robot>\n";
}

// The URDF file of each size and a model that imports it, in a temporary
// directory of their own that goes with the process.
class Files {
public:
    Files() {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvo-urdf-bench-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
    }
    ~Files() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string urdf(int links) { return paths(links).first; }
    std::string model(int links) { return paths(links).second; }

private:
    std::pair<std::string, std::string> paths(int links) {
        auto [entry, added] = written.try_emplace(links);
        if (added) {
            const auto urdf = root / ("serial" + std::to_string(links) + ".urdf");
            const auto model = root / ("serial" + std::to_string(links) + ".korvo");
            std::ofstream(urdf) << serialArm(links);
            std::ofstream(model) << "import \"" << urdf.string() << "\" as Serial\nScene is Serial\n";
            entry->second = {urdf.string(), model.string()};
        }
        return entry->second;
    }

    std::filesystem::path root;
    std::map<int, std::pair<std::string, std::string>> written;
};

Files& files() {
    static Files instance;
    return instance;
}

// Each loader's load of the robot of `links` links; false when it did not
// load every link (and, for MuJoCo, every joint) of it.
bool loadKorvo(const std::string& model, int links) {
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    auto result = KorvoZan::load_korvo_file(simulation.get(), model, KorvoBench::standardBundlePath());
    if (!result.errors().empty() || result.assembly()->getRigidBodies().size() != std::size_t(links)) {
        return false;
    }
    simulation->add(result.assembly());
    return true;
}

bool loadDart(const dart::common::Uri& uri, int links) {
    dart::utils::DartLoader loader;
    auto skeleton = loader.parseSkeleton(uri);
    if (!skeleton || skeleton->getNumBodyNodes() != std::size_t(links)) {
        return false;
    }
    auto world = dart::simulation::World::create();
    world->addSkeleton(skeleton);
    return true;
}

// MuJoCo fixes the root link to the world and keeps every moving joint.
bool loadMujoco(const std::string& urdf, int joints, char (&error)[1000]) {
    mjModel* model = mj_loadXML(urdf.c_str(), nullptr, error, sizeof error);
    if (!model) {
        return false;
    }
    const bool whole = model->njnt == joints;
    mjData* data = mj_makeData(model);
    benchmark::DoNotOptimize(data);
    mj_deleteData(data);
    mj_deleteModel(model);
    return whole;
}

void BM_Korvo(benchmark::State& state) {
    const int links = static_cast<int>(state.range(0));
    const std::string model = files().model(links);
    for (auto _ : state) {
        if (!loadKorvo(model, links)) {
            state.SkipWithError("the robot did not load cleanly");
            break;
        }
    }
}

// The import's own share of BM_Korvo: urdfdom reads the text and the plugin
// builds the document.
void BM_KorvoImport(benchmark::State& state) {
    const std::string text = Korvo::Internal::fileGetContents(files().urdf(static_cast<int>(state.range(0))));
    Korvo::Plugins::Urdf::UrdfPlugin plugin;
    Korvo::ErrorReporter reporter;
    for (auto _ : state) {
        auto document = plugin.parse(text, nullptr, reporter);
        if (!document) {
            state.SkipWithError("the plugin made no document");
            break;
        }
        document->unbind();
    }
}

// BM_Korvo stage by stage (LoadStages.h): the import is part of the first
// stage, with the bundles.
void BM_KorvoStages(benchmark::State& state) {
    KorvoBench::loadTextByStages(state,
                                 Korvo::Internal::fileGetContents(files().model(static_cast<int>(state.range(0)))));
}

void BM_Dart(benchmark::State& state) {
    const int links = static_cast<int>(state.range(0));
    const auto uri = dart::common::Uri::createFromPath(files().urdf(links));
    for (auto _ : state) {
        if (!loadDart(uri, links)) {
            state.SkipWithError("DART did not load the robot");
            break;
        }
    }
}

void BM_MuJoCo(benchmark::State& state) {
    const int links = static_cast<int>(state.range(0));
    const std::string urdf = files().urdf(links);
    for (auto _ : state) {
        char error[1000] = "";
        if (!loadMujoco(urdf, links - 1, error)) {
            state.SkipWithError(*error ? error : "MuJoCo did not load every joint of the robot");
            break;
        }
    }
}

// The humanoid: its links in Korvo and DART, its moving joints in MuJoCo.
std::size_t humanoidLinks() {
    return UrdfTest::humanoidParts().size();
}

int humanoidHinges() {
    int hinges = 0;
    for (const auto& part : UrdfTest::humanoidParts()) {
        hinges += part.parent.empty() || part.fixed ? 0 : 1;
    }
    return hinges;
}

void BM_KorvoHumanoid(benchmark::State& state) {
    for (auto _ : state) {
        if (!KorvoBench::loadHumanoid()) {
            state.SkipWithError("the humanoid did not load cleanly");
            break;
        }
    }
}

void BM_DartHumanoid(benchmark::State& state) {
    const auto uri = dart::common::Uri::createFromPath(KorvoBench::humanoidFiles().unbolted());
    for (auto _ : state) {
        if (!loadDart(uri, int(humanoidLinks()))) {
            state.SkipWithError("DART did not load the humanoid");
            break;
        }
    }
}

void BM_MuJoCoHumanoid(benchmark::State& state) {
    for (auto _ : state) {
        char error[1000] = "";
        if (!loadMujoco(KorvoBench::humanoidFiles().unbolted(), humanoidHinges(), error)) {
            state.SkipWithError(*error ? error : "MuJoCo did not load every hinge of the humanoid");
            break;
        }
    }
}

// A first load in a process makes what later loads find ready (Korvo's
// bundle cache, the libraries' own first-use work).
void warmUp() {
    constexpr int links = 2;
    char error[1000] = "";
    if (!loadKorvo(files().model(links), links) ||
        !loadDart(dart::common::Uri::createFromPath(files().urdf(links)), links) ||
        !loadMujoco(files().urdf(links), links - 1, error)) {
        std::fprintf(stderr, "A loader failed on the robot of %d links %s\n", links, error);
    }
}

BENCHMARK(BM_Korvo)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KorvoImport)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KorvoStages)->Arg(10)->Arg(50)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dart)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MuJoCo)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KorvoHumanoid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DartHumanoid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MuJoCoHumanoid)->Unit(benchmark::kMillisecond);

class RatioReporter : public KorvoBench::MedianReporter {
protected:
    void summarize() override {
        for (const char* size : {"10", "50", "200"}) {
            const double* korvo = time("BM_Korvo", size);
            const double* dart = time("BM_Dart", size);
            const double* mujoco = time("BM_MuJoCo", size);
            if (!korvo || !dart || !mujoco) {
                continue;
            }
            const double* import = time("BM_KorvoImport", size);
            std::printf("%s links: Korvo %.2f ms (the import %.2f ms), DART %.2f ms, MuJoCo %.2f ms; "
                        "Korvo / DART %.2f, Korvo / MuJoCo %.2f\n",
                        size, *korvo, import ? *import : 0.0, *dart, *mujoco, *korvo / *dart, *korvo / *mujoco);
        }
        const double* korvo = time("BM_KorvoHumanoid");
        const double* dart = time("BM_DartHumanoid");
        const double* mujoco = time("BM_MuJoCoHumanoid");
        if (korvo && dart && mujoco) {
            std::printf("The humanoid: Korvo %.2f ms, DART %.2f ms, MuJoCo %.2f ms; Korvo / DART %.2f, "
                        "Korvo / MuJoCo %.2f\n",
                        *korvo, *dart, *mujoco, *korvo / *dart, *korvo / *mujoco);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    mju_user_warning = [](const char*) {};
    warmUp();
    RatioReporter reporter;
    return KorvoBench::MedianReporter::run(argc, argv, reporter);
}
