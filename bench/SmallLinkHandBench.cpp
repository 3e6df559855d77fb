// The hands of many small links (korvo-urdf-plugin/tests/UrdfHands.h), of 16
// and 20 links, let go at 0.3 rad: where DART 6.12 at 0.01 ms and MuJoCo
// 2.2.2 with RK4 at 0.1 ms put every hinge after 0.5 s, the references the
// URDF hand tests hold Korvo to (counters dart_<joint> and mujoco_<joint>).
// Built where DART and MuJoCo are installed (KORVO_BENCH_DEPS=1 bash scripts/setup).
//
//     build/bench/bench_SmallLinkHandBench

#include <benchmark/benchmark.h>

#include <dart/dynamics/Joint.hpp>
#include <dart/dynamics/Skeleton.hpp>
#include <dart/simulation/World.hpp>
#include <dart/utils/urdf/DartLoader.hpp>
#include <mujoco/mujoco.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "korvo-urdf-plugin/tests/UrdfHands.h"
#include "zan/tests/TempDir.h"

namespace {

constexpr double G = 9.80665;

// Sets the start angles, steps the hand to the end time and writes the final angle of every hinge
// as a counter. A failed load marks the benchmark as failed and returns before any counter is set.
void dartAngles(int fingers, benchmark::State& state) {
    dart::utils::DartLoader loader;
    zanTest::TempDir dir;
    const std::string path = dir.write("hand.urdf", UrdfTest::handUrdf(fingers, true));
    auto skeleton = loader.parseSkeleton("file://" + path);
    if (!skeleton) {
        state.SkipWithError("DART did not load the hand");
        return;
    }
    auto world = dart::simulation::World::create();
    world->addSkeleton(skeleton);
    world->setGravity(Eigen::Vector3d(0, 0, -G));
    world->setTimeStep(1e-5);
    const auto links = UrdfTest::handLinks(fingers);
    for (const auto& link : links) skeleton->getJoint(link.joint)->setPosition(0, UrdfTest::handStartAngle);
    // 0.5 s at 1e-5 s is 50,000 steps. The quotient is rounded because it may fall just below the
    // whole number, and a bare int cast would then drop a step.
    for (int i = 0; i < int(std::lround(UrdfTest::handSeconds / 1e-5)); ++i) world->step();
    for (const auto& link : links) state.counters["dart_" + link.joint] = skeleton->getJoint(link.joint)->getPosition(0);
}

// The same experiment as dartAngles with a step ten times longer, 5,000 steps for 0.5 s,
// integrated with RK4.
void mujocoAngles(int fingers, benchmark::State& state) {
    zanTest::TempDir dir;
    const std::string path = dir.write("hand.urdf", UrdfTest::handUrdf(fingers, false));
    char error[1000] = "";
    mjModel* model = mj_loadXML(path.c_str(), nullptr, error, sizeof error);
    if (!model) {
        state.SkipWithError(error);
        return;
    }
    // These options replace what the loaded model came with, so they are set before the first
    // step. Contacts are switched off by adding one bit, which leaves the other disable flags as
    // they were.
    model->opt.integrator = mjINT_RK4;
    model->opt.timestep = 1e-4;
    model->opt.gravity[2] = -G;
    model->opt.disableflags |= mjDSBL_CONTACT;
    mjData* data = mj_makeData(model);
    const auto links = UrdfTest::handLinks(fingers);
    // qpos is indexed by address, not by joint id, hence the lookup through jnt_qposadr. The joint
    // name must exist in the model, since mj_name2id returns -1 for an unknown one.
    for (const auto& link : links)
        data->qpos[model->jnt_qposadr[mj_name2id(model, mjOBJ_JOINT, link.joint.c_str())]] = UrdfTest::handStartAngle;
    for (int i = 0; i < int(std::lround(UrdfTest::handSeconds / 1e-4)); ++i) mj_step(model, data);
    for (const auto& link : links)
        state.counters["mujoco_" + link.joint] =
            data->qpos[model->jnt_qposadr[mj_name2id(model, mjOBJ_JOINT, link.joint.c_str())]];
    mj_deleteData(data);
    mj_deleteModel(model);
}

// Both helpers write into the same counters, kept apart by their prefixes. The result is the
// angles, not the time, so one iteration is enough.
void BM_HandReferences(benchmark::State& state) {
    const int fingers = int(state.range(0));
    for (auto _ : state) {
        dartAngles(fingers, state);
        mujocoAngles(fingers, state);
    }
}
BENCHMARK(BM_HandReferences)->Arg(4)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
