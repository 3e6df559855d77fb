// Stepping N free boxes resting on a ground box, N = 1,000 and 10,000, through
// the engine layer and the same scene written directly on ODE with the same
// sweep-and-prune space and parameters, in one run. The engine's time over
// ODE's is the layer's overhead; the summary gives, for each, how the time
// per step grows from 1,000 to 10,000 boxes as an exponent (1 is linear; the
// simple space that tests every pair gives 2).

#include <benchmark/benchmark.h>

#include "GrowthExponent.h"
#include "ThreadSeconds.h"
#include "internal/ContactGenerator.h"
#include "internal/Ode.h"
#include "internal/Regularization.h"
#include "zan/RigidBody.h"
#include "zanCollide/Box.h"
#include "zanSDK/Simulation.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

// The time of one measurement is divided by this count, so every reported figure is for a single
// step.
const int STEPS = 20;
const double H = 1.0 / 60.0;
const zan::Vec3 CRATE(0.1, 0.1, 0.1);

// A square grid of boxes, 0.3 m apart, each just touching the ground.
std::vector<zan::Vec3> gridPositions(int boxes) {
    // Rounded up so that the square holds every box: 1,000 boxes give a side of 32 with the last
    // row part empty, 10,000 give exactly 100. Box 33 of 1,000 then lies in column 1, row 1, at
    // (0.3, 0.3, 0.1).
    const int side = int(std::ceil(std::sqrt(double(boxes))));
    std::vector<zan::Vec3> p;
    for (int i = 0; i < boxes; ++i) p.push_back({0.3 * (i % side), 0.3 * (i / side), CRATE.z()});
    return p;
}

// Both scenes size their floor here, so it grows with the grid. For 1,000 boxes the half width is
// 0.3 * 32 + 1 = 10.6 m; shifted by 9.6 m, the floor runs from -1 to 20.2 m, while the box centres
// end at 9.3 m.
zan::Vec3 groundHalfExtents(int boxes) {
    const double half = 0.3 * std::ceil(std::sqrt(double(boxes))) + 1;
    return {half, half, 0.5};
}

struct EngineScene {
    zan::ref_ptr<zanSDK::Simulation> sim = new zanSDK::Simulation();

    explicit EngineScene(int boxes) {
        const zan::Vec3 ground = groundHalfExtents(boxes);
        zan::ref_ptr<zanCollide::Geometry> floor = new zanCollide::Geometry(new zanCollide::Box(ground));
        // Puts the floor's near corner at (-1, -1) and its top face at z = 0, where the undersides
        // of the crates are.
        floor->setLocalTransform(zan::AffineMatrix4x4::translate({ground.x() - 1, ground.y() - 1, -ground.z()}));
        sim->add(floor.get());
        for (const zan::Vec3& position : gridPositions(boxes)) {
            zan::ref_ptr<zan::RigidBody> b = new zan::RigidBody();
            b->add(new zanCollide::Geometry(new zanCollide::Box(CRATE)));
            b->setPosition(position);
            sim->add(b.get());
        }
    }

    void step() { sim->stepForward(); }
};

struct OdeScene {
    dWorldID world;
    dSpaceID space;
    // Holds the contact joints of one step: touch() fills it and step() empties it.
    dJointGroupID contacts;
    dSurfaceParameters surface;
    std::vector<dGeomID> geoms;

    explicit OdeScene(int boxes) {
        zan::Internal::ensureOde();
        // QuickStep draws random numbers to reorder its constraints, so a fixed seed gives each
        // new scene the same sequence.
        dRandSetSeed(0);
        world = dWorldCreate();
        dWorldSetGravity(world, 0, 0, -9.80665);
        dWorldSetQuickStepNumIterations(world, zan::DynamicsSystem::SOLVER_ITERATIONS);
        // The error reduction and constraint force mixing are derived from the engine's default
        // compliance and relaxation time for this step length, so a change of H changes them too.
        auto rows = zan::Internal::Regularization::of(zan::DynamicsSystem::DEFAULT_COMPLIANCE,
                                                      zan::DynamicsSystem::DEFAULT_RELAXATION_TIME, H);
        dWorldSetERP(world, rows.erp);
        dWorldSetCFM(world, rows.cfm);
        space = dSweepAndPruneSpaceCreate(nullptr, dSAP_AXES_XYZ);
        contacts = dJointGroupCreate(0);
        zan::ref_ptr<zanSDK::MaterialManager> defaults = new zanSDK::MaterialManager();
        surface = zan::Internal::ContactGenerator::surfaceOf(*defaults->getDefaultContactMaterial(), H);
        const zan::Vec3 ground = groundHalfExtents(boxes);
        // ODE takes full side lengths, hence the doubling of the half extents here and for the
        // crates. The floor gets no body, which makes it static.
        dGeomID floor = dCreateBox(space, 2 * ground.x(), 2 * ground.y(), 2 * ground.z());
        dGeomSetPosition(floor, ground.x() - 1, ground.y() - 1, -ground.z());
        geoms.push_back(floor);
        for (const zan::Vec3& position : gridPositions(boxes)) {
            dBodyID b = dBodyCreate(world);
            dMass m;
            // At density 1000 a crate of side 0.2 m weighs 8 kg.
            dMassSetBox(&m, 1000, 2 * CRATE[0], 2 * CRATE[1], 2 * CRATE[2]);
            dBodySetMass(b, &m);
            dBodySetPosition(b, position[0], position[1], position[2]);
            dBodySetFiniteRotationMode(b, 1);
            dGeomID g = dCreateBox(space, 2 * CRATE[0], 2 * CRATE[1], 2 * CRATE[2]);
            dGeomSetBody(g, b);
            geoms.push_back(g);
        }
    }

    // The geoms go before the space that holds them. The bodies need no list of their own, because
    // destroying the world frees them.
    ~OdeScene() {
        for (dGeomID g : geoms) dGeomDestroy(g);
        dJointGroupDestroy(contacts);
        dSpaceDestroy(space);
        dWorldDestroy(world);
    }

    // Called by dSpaceCollide for each pair of geoms that may touch; `data` is the scene that
    // step() passes in.
    static void touch(void* data, dGeomID a, dGeomID b) {
        auto* scene = static_cast<OdeScene*>(data);
        dBodyID ba = dGeomGetBody(a);
        dBodyID bb = dGeomGetBody(b);
        // Also drops a pair in which neither geom has a body, as both handles are then null.
        if (ba == bb) return;
        dContact contact[zan::Internal::ContactGenerator::MAX_CONTACTS];
        // dCollide writes only the geometry part of each contact, so the stride must be the size
        // of the whole dContact for the results to land in successive elements.
        int n = dCollide(a, b, zan::Internal::ContactGenerator::MAX_CONTACTS, &contact[0].geom, sizeof(dContact));
        for (int i = 0; i < n; ++i) {
            contact[i].surface = scene->surface;
            // For the floor the body is null, which ties the crate to the static world.
            dJointAttach(dJointCreateContact(scene->world, scene->contacts, &contact[i]), ba, bb);
        }
    }

    // The order matters: the collision pass creates the joints, the solver uses them, and emptying
    // the group stops old contacts from piling up into the next step.
    void step() {
        dSpaceCollide(space, this, &OdeScene::touch);
        dWorldQuickStep(world, H);
        dJointGroupEmpty(contacts);
    }
};

// Seconds per step, the scene built first and not timed.
template <typename Scene>
double secondsPerStep(int boxes) {
    Scene scene(boxes);
    scene.step();  // the first contacts
    const double start = KorvoBench::threadSeconds();
    for (int i = 0; i < STEPS; ++i) scene.step();
    // The result is computed before `scene` is destroyed, so tearing it down is not timed either.
    return (KorvoBench::threadSeconds() - start) / STEPS;
}

// Seconds per step by scene and box count, for the summary.
std::map<std::string, std::map<int, double>> perStep;

// The engine and ODE in turn, three times each; the fastest of each counts.
void BM_FreeBoxes(benchmark::State& state) {
    const int boxes = int(state.range(0));
    for (auto _ : state) {
        double engine = 1e30;
        double ode = 1e30;
        for (int round = 0; round < 3; ++round) {
            engine = std::min(engine, secondsPerStep<EngineScene>(boxes));
            ode = std::min(ode, secondsPerStep<OdeScene>(boxes));
        }
        // Only the engine's time becomes the benchmark's own time; ODE's appears in the counters.
        state.SetIterationTime(engine);
        state.counters["engine_ms_per_step"] = engine * 1e3;
        state.counters["ode_ms_per_step"] = ode * 1e3;
        state.counters["engine_over_ode"] = engine / ode;
        perStep["engine"][boxes] = engine;
        perStep["ode"][boxes] = ode;
    }
}

// One iteration is enough because the body repeats its runs itself, and manual time makes the
// table show the time of a step instead of the whole body with its scene building.
BENCHMARK(BM_FreeBoxes)->Arg(1000)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void printSummary() {
    for (const auto& [scene, bySize] : perStep) {
        const auto small = bySize.find(1000);
        const auto large = bySize.find(10000);
        // A size left out by --benchmark_filter has no entry, and no exponent can be given without
        // both.
        if (small == bySize.end() || large == bySize.end()) continue;
        std::printf("%s: %.2f ms per step at 1,000 boxes, %.2f ms at 10,000: time grows as N^%.2f\n",
                    scene.c_str(), small->second * 1e3, large->second * 1e3,
                    KorvoBench::growthExponent(1000, small->second, 10000, large->second));
    }
}

}  // namespace

// The summary must come after the run, which fills perStep.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}
