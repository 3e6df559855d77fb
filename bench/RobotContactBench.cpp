// Robots of mesh files on the floor (korvo-urdf-plugin/tests/UrdfMeshRobots.h):
// the cost of a step of the flat arm with STL links against the same arm
// with primitive shapes, and, where MuJoCo is installed, where MuJoCo rests
// the arm and the standing part, the answers the URDF mesh tests hold
// Korvo to (counters mujoco_z_<link>).
//
//     build/bench/bench_RobotContactBench

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ThreadSeconds.h"
#include "korvo-urdf-plugin/tests/UrdfMeshRobots.h"
#include "korvo.zan/KorvoZanApi.h"
#include "zan/RigidBody.h"
#include "zan/tests/TempDir.h"
#include "zanSDK/Assembly.h"
#include "zanSDK/Simulation.h"

#ifdef KORVO_BENCH_MUJOCO
#include <mujoco/mujoco.h>
#endif

namespace {

constexpr int STEPS = 600;

// Seconds of thread time for STEPS steps of the arm dropped on the floor.
double korvoArmSteps(bool meshes) {
    zanTest::TempDir dir;
    for (const auto& [name, text] : UrdfTest::flatArmMeshes()) dir.write(name, text);
    const std::string urdf = dir.write("arm.urdf", UrdfTest::flatArm(meshes));
    const std::string scene = dir.write(
        "scene.korvo", "import \"" + urdf + "\" as Robot\n" + UrdfTest::onTheFloor("base", UrdfTest::flatArmStart));
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    KorvoZan::Result result = KorvoZan::load_korvo_file(simulation.get(), scene, std::string(KORVO_SOURCE_DIR) + "/bundles");
    if (!result.errors().empty() || !result.assembly()) return -1;
    simulation->add(result.assembly());
    const double start = KorvoBench::threadSeconds();
    for (int i = 0; i < STEPS; ++i) simulation->stepForward();
    return KorvoBench::threadSeconds() - start;
}

void BM_FlatArmOnTheFloor(benchmark::State& state) {
    const bool meshes = state.range(0) != 0;
    for (auto _ : state) {
        double best = -1;
        for (int round = 0; round < 5; ++round) {
            const double seconds = korvoArmSteps(meshes);
            if (seconds < 0) {
                state.SkipWithError("the arm did not load");
                return;
            }
            best = best < 0 ? seconds : std::min(best, seconds);
        }
        state.SetIterationTime(best);
        state.counters["us_per_step"] = best / STEPS * 1e6;
    }
    state.SetLabel(meshes ? "STL links" : "primitive links");
}
BENCHMARK(BM_FlatArmOnTheFloor)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

#ifdef KORVO_BENCH_MUJOCO
// MuJoCo reads binary STL only, in lower case: the same solids are written
// so for it. Its URDF import welds the root link to the world unless a
// floating joint holds it, and makes no floor: the robot is given a free
// root at its starting height, and the model MuJoCo compiles is saved, given
// a plane and loaded again.
std::vector<double> mujocoRestingHeights(std::string urdf, const UrdfTest::MeshFiles& meshes,
                                         const std::string& root, double start,
                                         const std::vector<std::string>& bodies) {
    zanTest::TempDir dir;
    for (const auto& [name, text] : meshes) dir.write(name, text);
    const auto robot = urdf.find('>', urdf.find("<robot")) + 1;
    urdf.insert(robot, "<link name=\"mount\"/><joint name=\"free\" type=\"floating\"><parent link=\"mount\"/>"
                       "<child link=\"" + root + "\"/><origin xyz=\"0 0 " + std::to_string(start) + "\"/></joint>\n");
    const std::string path = dir.write("robot.urdf", urdf);
    char error[1000] = "";
    mjModel* model = mj_loadXML(path.c_str(), nullptr, error, sizeof error);
    if (!model) {
        std::fprintf(stderr, "MuJoCo: %s\n", error);
        return {};
    }
    const std::string saved = dir.path("robot.xml").string();
    mj_saveLastXML(saved.c_str(), model, error, sizeof error);
    mj_deleteModel(model);
    std::stringstream text;
    text << std::ifstream(saved).rdbuf();
    std::string xml = text.str();
    xml.insert(xml.find("<worldbody>") + 11, "<geom type=\"plane\" size=\"4 4 0.1\"/>");
    const std::string edited = dir.write("scene.xml", xml);
    model = mj_loadXML(edited.c_str(), nullptr, error, sizeof error);
    if (!model) {
        std::fprintf(stderr, "MuJoCo: %s\n", error);
        return {};
    }
    model->opt.gravity[2] = -9.80665;
    mjData* data = mj_makeData(model);
    for (int i = 0; i < int(2.0 / model->opt.timestep + 0.5); ++i) mj_step(model, data);
    std::vector<double> heights;
    for (const std::string& name : bodies) heights.push_back(data->xpos[3 * mj_name2id(model, mjOBJ_BODY, name.c_str()) + 2]);
    mj_deleteData(data);
    mj_deleteModel(model);
    return heights;
}

std::string lowerStl(std::string urdf) {
    for (auto at = urdf.find(".STL"); at != std::string::npos; at = urdf.find(".STL")) urdf.replace(at, 4, ".stl");
    return urdf;
}

void BM_MujocoRestingHeights(benchmark::State& state) {
    using namespace zanTest;
    const UrdfTest::MeshFiles armMeshes = {{"base.stl", binaryStl(cylinderTriangles(0.08, 0.04, 48))},
                                           {"upper.stl", binaryStl(boxTriangles(0.3, 0.06, 0.04))},
                                           {"fore.stl", binaryStl(boxTriangles(0.3, 0.06, 0.04))}};
    for (auto _ : state) {
        const std::vector<double> armHeights = mujocoRestingHeights(
            lowerStl(UrdfTest::flatArm(true)), armMeshes, "base", UrdfTest::flatArmStart, {"base", "upper", "fore"});
        const std::vector<double> partHeights = mujocoRestingHeights(
            UrdfTest::standingPart("part.stl"), {{"part.stl", UrdfTest::partStl()}}, "part", UrdfTest::partStart,
            {"part"});
        if (armHeights.size() != 3 || partHeights.size() != 1) {
            state.SkipWithError("MuJoCo did not load a robot");
            return;
        }
        const char* const links[] = {"base", "upper", "fore"};
        for (int i = 0; i < 3; ++i) state.counters[std::string("mujoco_z_") + links[i]] = armHeights[i];
        state.counters["mujoco_z_part"] = partHeights[0];
    }
}
BENCHMARK(BM_MujocoRestingHeights)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
