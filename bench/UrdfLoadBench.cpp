// Loading a URDF robot into a simulation: a generated serial arm of N links
// (a box and a revolute joint with limits each, the axes alternating between
// y and z) loaded by Korvo (load_korvo_file of a model that imports the
// file, the assembly added to a new simulation), by DART's URDF loader
// (DartLoader::parseSkeleton, the skeleton added to a new world) and by
// MuJoCo's model compiler (mj_loadXML on the same file, then mj_makeData).
// BM_KorvoImport times the URDF import's own share of Korvo's load. After
// the table it prints each time and Korvo's ratio against the two.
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
#include <iterator>
#include <map>
#include <string>

#include <dart/simulation/World.hpp>
#include <dart/utils/urdf/DartLoader.hpp>
#include <mujoco/mujoco.h>

#include "MedianReporter.h"
#include "korvo-urdf-plugin/UrdfPlugin.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/Document.h"
#include "korvo.zan/KorvoZanApi.h"
#include "zanSDK/Simulation.h"

namespace {

const std::string bundlePath = std::string(KORVO_SOURCE_DIR) + "/bundles";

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

void BM_Korvo(benchmark::State& state) {
    const std::string model = files().model(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
        auto result = KorvoZan::load_korvo_file(simulation.get(), model, bundlePath);
        if (!result.errors().empty() || result.assembly()->getRigidBodies().size() != std::size_t(state.range(0))) {
            state.SkipWithError("the robot did not load cleanly");
            break;
        }
        simulation->add(result.assembly());
    }
}

// The import's own share of BM_Korvo: urdfdom reads the text and the plugin
// builds the document.
void BM_KorvoImport(benchmark::State& state) {
    std::ifstream file(files().urdf(static_cast<int>(state.range(0))));
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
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

void BM_Dart(benchmark::State& state) {
    const auto uri = dart::common::Uri::createFromPath(files().urdf(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        dart::utils::DartLoader loader;
        auto skeleton = loader.parseSkeleton(uri);
        if (!skeleton || skeleton->getNumBodyNodes() != std::size_t(state.range(0))) {
            state.SkipWithError("DART did not load the robot");
            break;
        }
        auto world = dart::simulation::World::create();
        world->addSkeleton(skeleton);
    }
}

void BM_MuJoCo(benchmark::State& state) {
    const std::string urdf = files().urdf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        char error[1000] = "";
        mjModel* model = mj_loadXML(urdf.c_str(), nullptr, error, sizeof error);
        if (!model) {
            state.SkipWithError(error);
            break;
        }
        mjData* data = mj_makeData(model);
        benchmark::DoNotOptimize(data);
        mj_deleteData(data);
        mj_deleteModel(model);
    }
}

BENCHMARK(BM_Korvo)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KorvoImport)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dart)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MuJoCo)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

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
    }
};

}  // namespace

int main(int argc, char** argv) {
    mju_user_warning = [](const char*) {};
    RatioReporter reporter;
    return KorvoBench::MedianReporter::run(argc, argv, reporter);
}
