// Stepping scenes 1,000 times through the engine layer, and the same scenes
// written directly on ODE with the same parameters, in one run: a chain of N
// hinged links lying on a ground box, an island the engine gives ODE's
// iterative solver, and a pile of N boxes dropped onto it in 25 columns,
// each of which the engine gives ODE's direct solver while it stands
// still (ODE's iterative solver cannot hold a stack still), both against
// ODE's iterative solver on the same scene. The chain's time over ODE's is
// the layer's overhead, which should stay at or below 1.10 and not grow with N; the
// pile's adds what the direct solver costs over 50 iterative sweeps on
// columns of two, four and eight boxes; the pile's counters give the
// contacts per step of both and those of the largest island (where a pile
// falls into one large island, the iterative solver's rows outgrow the
// cache), in untimed runs of their own. Then the scenes whose islands the
// engine gives ODE's direct solver: a 1 cm ball on a 1 m hinge, and a chain
// of N links hanging from a hinge, each against ODE stepping the same scene
// with its iterative solver (what the engine ran before it chose) and with
// its direct one. Last, an imported
// robot: the humanoid of 60 links, 27 of them on fixed joints
// (HumanoidScene.h), bolted to the world with every hinge let go at
// 0.3 rad, stepped 1,000 times by Korvo (its default step) and, where
// MuJoCo is installed, by MuJoCo (its default step of 2 ms, contacts off).
// And articulated robots without contacts, at the engine's step of 1/60 s:
// arms of 7 and 20 links hinged end to end about alternating axes from the
// world, and a tree of 13 bodies (a torso hinged to the world, four limbs
// of three links), each stepped by the engine with ODE's dense direct
// solver, by the engine with the linear-time step of joint trees
// (Internal::TreeDynamics, the default), and where MuJoCo is installed,
// by MuJoCo's Euler step of the same length, in joint coordinates.

#include <benchmark/benchmark.h>

#include "BenchRounds.h"
#include "HumanoidScene.h"
#include "ThreadSeconds.h"
#include "internal/ContactGenerator.h"
#include "internal/Ode.h"
#include "internal/Regularization.h"
#include "internal/SolverIslands.h"
#include "internal/UnionFind.h"
#include "zan/Hinge.h"
#include "zan/RigidBody.h"
#include "zanCollide/Box.h"
#include "zanCollide/Sphere.h"
#include "zanSDK/Simulation.h"
#include "zanSDK/StepEventListener.h"
#include "zan/tests/TempDir.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#ifdef KORVO_BENCH_MUJOCO
#include <mujoco/mujoco.h>
#endif

namespace {

const int STEPS = 1000;
const double H = 1.0 / 60.0;
const zan::Vec3 LINK(0.1, 0.04, 0.04);
const zan::Vec3 CRATE(0.1, 0.1, 0.1);
const zan::Vec3 GROUND(20, 20, 0.5);

// Where the scenes put their bodies: the chain along x on the ground, the
// pile in layers of a 5 x 5 grid, shifted a little per layer.
std::vector<zan::Vec3> chainPositions(int links) {
    std::vector<zan::Vec3> p;
    for (int i = 0; i < links; ++i) p.push_back({(2 * i + 1) * LINK.x(), 0, LINK.z()});
    return p;
}

// The ball's centre, let go at 0.5 rad from below the pivot; the hanging
// chain starts level, its first link hinged to the world at its start.
const zan::Vec3 PIVOT(0, 0, 5);
const double BALL = 0.01;
const double BOB_ANGLE = 0.5;

zan::Vec3 bobPosition() {
    return PIVOT + zan::Vec3(-std::sin(BOB_ANGLE), 0, -std::cos(BOB_ANGLE));
}

std::vector<zan::Vec3> hangingPositions(int links) {
    std::vector<zan::Vec3> p;
    for (int i = 0; i < links; ++i) p.push_back(PIVOT + zan::Vec3((2 * i + 1) * LINK.x(), 0, 0));
    return p;
}

std::vector<zan::Vec3> pilePositions(int boxes) {
    std::vector<zan::Vec3> p;
    for (int i = 0; i < boxes; ++i) {
        int layer = i / 25;
        double shift = 0.03 * (layer % 3);
        p.push_back({(i % 5) * 0.25 + shift, ((i / 5) % 5) * 0.25 - shift, 0.15 + 0.25 * layer});
    }
    return p;
}

// The engine layer.
struct EngineScene {
    zan::ref_ptr<zanSDK::Simulation> sim = new zanSDK::Simulation();

    EngineScene() {
        zan::ref_ptr<zanCollide::Geometry> ground = new zanCollide::Geometry(new zanCollide::Box(GROUND));
        ground->setLocalTransform(zan::AffineMatrix4x4::translate({0, 0, -GROUND.z()}));
        sim->add(ground.get());
    }

    zan::RigidBody* body(const zan::Vec3& halfExtents, const zan::Vec3& position) {
        zan::ref_ptr<zan::RigidBody> b = new zan::RigidBody();
        b->add(new zanCollide::Geometry(new zanCollide::Box(halfExtents)));
        b->setPosition(position);
        sim->add(b.get());
        return b.get();
    }

    void chain(int links) {
        zan::RigidBody* previous = nullptr;
        for (const zan::Vec3& p : chainPositions(links)) {
            zan::RigidBody* link = body(LINK, p);
            if (previous) {
                // About y at the shared end of the two links.
                zan::Quat axis(zan::Vec3::Z_AXIS(), zan::Vec3::Y_AXIS());
                zan::ref_ptr<zan::Hinge> hinge = new zan::Hinge(
                    link, new zan::Frame(zan::AffineMatrix4x4(axis, {-LINK.x(), 0, 0})), previous,
                    new zan::Frame(zan::AffineMatrix4x4(axis, {LINK.x(), 0, 0})));
                sim->add(hinge.get());
            }
            previous = link;
        }
    }

    void pile(int boxes) {
        for (const zan::Vec3& p : pilePositions(boxes)) body(CRATE, p);
    }

    void bob(int) {
        zan::ref_ptr<zan::RigidBody> ball = new zan::RigidBody();
        ball->add(new zanCollide::Geometry(new zanCollide::Sphere(BALL)));
        ball->setPosition(bobPosition());
        sim->add(ball.get());
        zan::Quat axis(zan::Vec3::Z_AXIS(), zan::Vec3::Y_AXIS());
        zan::ref_ptr<zan::Hinge> hinge =
            new zan::Hinge(ball.get(), new zan::Frame(zan::AffineMatrix4x4(axis, PIVOT - bobPosition())), nullptr,
                           new zan::Frame(zan::AffineMatrix4x4(axis, PIVOT)));
        sim->add(hinge.get());
    }

    void hanging(int links) {
        zan::RigidBody* previous = nullptr;
        zan::Quat axis(zan::Vec3::Z_AXIS(), zan::Vec3::Y_AXIS());
        for (const zan::Vec3& p : hangingPositions(links)) {
            zan::RigidBody* link = body(LINK, p);
            zan::ref_ptr<zan::Hinge> hinge = new zan::Hinge(
                link, new zan::Frame(zan::AffineMatrix4x4(axis, {-LINK.x(), 0, 0})), previous,
                new zan::Frame(zan::AffineMatrix4x4(axis, previous ? zan::Vec3(LINK.x(), 0, 0) : PIVOT)));
            sim->add(hinge.get());
            previous = link;
        }
    }

    void step() { sim->stepForward(); }
};

// Calls visit(joint) for each contact joint of the body, once in all: from
// the contact's first body, which a contact with the world always has.
template <typename Visit>
void forEachContactFrom(dBodyID body, Visit visit) {
    for (int j = 0, n = dBodyGetNumJoints(body); j < n; ++j) {
        dJointID joint = dBodyGetJoint(body, j);
        if (dJointGetType(joint) == dJointTypeContact && dJointGetBody(joint, 0) == body) visit(joint);
    }
}

// The contacts of the largest group of bodies that contacts join at this
// moment. ODE's iterative solver sweeps each such island's rows in an order
// of its own, so an island whose rows outgrow the first-level cache pays
// for it in time more than in instructions: two piles that fall apart
// differently step at different costs per contact.
long largestContactIsland(const std::vector<dBodyID>& bodies) {
    std::vector<std::size_t> parent(bodies.size());
    std::unordered_map<dBodyID, std::size_t> index;
    for (std::size_t i = 0; i < parent.size(); ++i) index[bodies[i]] = parent[i] = i;
    std::vector<std::size_t> firstBodies;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        forEachContactFrom(bodies[i], [&](dJointID joint) {
            firstBodies.push_back(i);
            auto other = index.find(dJointGetBody(joint, 1));
            if (other != index.end())
                parent[zan::Internal::rootOf(parent, i)] = zan::Internal::rootOf(parent, other->second);
        });
    }
    std::vector<long> contacts(bodies.size(), 0);
    for (std::size_t i : firstBodies) ++contacts[zan::Internal::rootOf(parent, i)];
    return contacts.empty() ? 0 : *std::max_element(contacts.begin(), contacts.end());
}

// Counts the contacts of each step of an engine scene after its collision
// detection, and those of the islands that ODE's direct solver takes; each
// has three rows, as each of ODE's on the same surface.
struct ContactCounter : zanSDK::StepEventListener {
    long contacts = 0;
    long direct = 0;
    long largestIsland = 0;

    ContactCounter() : zanSDK::StepEventListener(PRE_STEP) {}

    void pre(const zan::TimeStamp&) override {
        zanSDK::Simulation& sim = *getSimulation();
        zan::Internal::SolverIslands islands;
        islands.build(sim.getRigidBodies(), sim.getConstraints());
        std::vector<dBodyID> bodies;
        for (const auto& b : sim.getRigidBodies()) {
            dBodyID ode = b->getOdeBody();
            bodies.push_back(ode);
            forEachContactFrom(ode, [&](dJointID) {
                ++contacts;
                if (islands.solverOf(*b) == zan::DynamicsSystem::DIRECT_SOLVER) ++direct;
            });
        }
        largestIsland += largestContactIsland(bodies);
    }
};

// The same scenes on ODE alone.
struct OdeScene {
    dWorldID world;
    dSpaceID space;
    dJointGroupID contacts;
    dSurfaceParameters surface;
    std::vector<dGeomID> geoms;

    OdeScene() {
        zan::Internal::ensureOde();
        // Each engine simulation starts ODE's random constraint order afresh.
        dRandSetSeed(0);
        world = dWorldCreate();
        dWorldSetGravity(world, 0, 0, -9.80665);
        dWorldSetQuickStepNumIterations(world, zan::DynamicsSystem::SOLVER_ITERATIONS);
        auto rows = zan::Internal::Regularization::of(zan::DynamicsSystem::DEFAULT_COMPLIANCE,
                                                      zan::DynamicsSystem::DEFAULT_RELAXATION_TIME, H);
        dWorldSetERP(world, rows.erp);
        dWorldSetCFM(world, rows.cfm);
        space = dSweepAndPruneSpaceCreate(nullptr, dSAP_AXES_XYZ);
        contacts = dJointGroupCreate(0);
        zan::ref_ptr<zanSDK::MaterialManager> defaults = new zanSDK::MaterialManager();
        surface = zan::Internal::ContactGenerator::surfaceOf(*defaults->getDefaultContactMaterial(), H);
        dGeomID ground = dCreateBox(space, 2 * GROUND.x(), 2 * GROUND.y(), 2 * GROUND.z());
        dGeomSetPosition(ground, 0, 0, -GROUND.z());
        geoms.push_back(ground);
    }

    ~OdeScene() {
        for (dGeomID g : geoms) dGeomDestroy(g);
        dJointGroupDestroy(contacts);
        dSpaceDestroy(space);
        dWorldDestroy(world);
    }

    dBodyID body(const zan::Vec3& halfExtents, const zan::Vec3& position) {
        dBodyID b = dBodyCreate(world);
        dMass m;
        dMassSetBox(&m, 1000, 2 * halfExtents[0], 2 * halfExtents[1], 2 * halfExtents[2]);
        dBodySetMass(b, &m);
        dBodySetPosition(b, position[0], position[1], position[2]);
        dBodySetFiniteRotationMode(b, 1);
        dGeomID g = dCreateBox(space, 2 * halfExtents[0], 2 * halfExtents[1], 2 * halfExtents[2]);
        dGeomSetBody(g, b);
        geoms.push_back(g);
        bodies.push_back(b);
        return b;
    }

    void chain(int links) {
        dBodyID previous = nullptr;
        for (const zan::Vec3& p : chainPositions(links)) {
            dBodyID link = body(LINK, p);
            if (previous) {
                dJointID hinge = dJointCreateHinge(world, nullptr);
                dJointAttach(hinge, link, previous);
                dJointSetHingeAnchor(hinge, p[0] - LINK.x(), p[1], p[2]);
                dJointSetHingeAxis(hinge, 0, 1, 0);
            }
            previous = link;
        }
    }

    void pile(int boxes) {
        for (const zan::Vec3& p : pilePositions(boxes)) body(CRATE, p);
    }

    void bob(int) {
        dBodyID ball = dBodyCreate(world);
        dMass m;
        dMassSetSphere(&m, 1000, BALL);
        dBodySetMass(ball, &m);
        const zan::Vec3 p = bobPosition();
        dBodySetPosition(ball, p[0], p[1], p[2]);
        dBodySetFiniteRotationMode(ball, 1);
        dGeomID g = dCreateSphere(space, BALL);
        dGeomSetBody(g, ball);
        geoms.push_back(g);
        dJointID hinge = dJointCreateHinge(world, nullptr);
        dJointAttach(hinge, ball, nullptr);
        dJointSetHingeAnchor(hinge, PIVOT[0], PIVOT[1], PIVOT[2]);
        dJointSetHingeAxis(hinge, 0, 1, 0);
    }

    void hanging(int links) {
        dBodyID previous = nullptr;
        for (const zan::Vec3& p : hangingPositions(links)) {
            dBodyID link = body(LINK, p);
            dJointID hinge = dJointCreateHinge(world, nullptr);
            dJointAttach(hinge, link, previous);
            dJointSetHingeAnchor(hinge, p[0] - LINK.x(), p[1], p[2]);
            dJointSetHingeAxis(hinge, 0, 1, 0);
            previous = link;
        }
    }

    static void touch(void* data, dGeomID a, dGeomID b) {
        auto* scene = static_cast<OdeScene*>(data);
        dBodyID ba = dGeomGetBody(a);
        dBodyID bb = dGeomGetBody(b);
        if (ba == bb || (ba && bb && dAreConnectedExcluding(ba, bb, dJointTypeContact))) return;
        dContact contact[zan::Internal::ContactGenerator::MAX_CONTACTS];
        int n = dCollide(a, b, zan::Internal::ContactGenerator::MAX_CONTACTS, &contact[0].geom, sizeof(dContact));
        scene->contactCount += n;
        for (int i = 0; i < n; ++i) {
            contact[i].surface = scene->surface;
            dJointAttach(dJointCreateContact(scene->world, scene->contacts, &contact[i]), ba, bb);
        }
    }

    void step() {
        dSpaceCollide(space, this, &OdeScene::touch);
        if (countIslands) largestIsland += largestContactIsland(bodies);
        if (direct)
            dWorldStep(world, H);
        else
            dWorldQuickStep(world, H);
        dJointGroupEmpty(contacts);
    }

    bool direct = false;
    long contactCount = 0;
    // Whether step() adds up the contacts of the largest island, as in the
    // engine scene's ContactCounter.
    bool countIslands = false;
    long largestIsland = 0;
    std::vector<dBodyID> bodies;
};

// The same scene stepped by ODE's direct solver.
struct DirectOdeScene : OdeScene {
    DirectOdeScene() { direct = true; }
};

// Seconds for building a scene and stepping it STEPS times; only the steps
// are timed.
template <typename Scene>
double timedSteps(void (Scene::*build)(int), int size) {
    auto scene = std::make_unique<Scene>();
    ((*scene).*build)(size);
    double start = KorvoBench::threadSeconds();
    for (int i = 0; i < STEPS; ++i) scene->step();
    return KorvoBench::threadSeconds() - start;
}

// Runs the engine scene and the ODE scene in turn, benchRounds() times each, and
// keeps the fastest run of each, the least disturbed. The reported time is the engine's; the
// counters give both and their ratio.
void compare(benchmark::State& state, void (EngineScene::*engine)(int), void (OdeScene::*ode)(int)) {
    const int size = int(state.range(0));
    for (auto _ : state) {
        double bestEngine = 1e30;
        double bestOde = 1e30;
        for (int round = 0; round < KorvoBench::benchRounds(); ++round) {
            bestEngine = std::min(bestEngine, timedSteps(engine, size));
            bestOde = std::min(bestOde, timedSteps(ode, size));
        }
        state.SetIterationTime(bestEngine);
        state.counters["engine_ms"] = bestEngine * 1e3;
        state.counters["ode_ms"] = bestOde * 1e3;
        state.counters["engine_over_ode"] = bestEngine / bestOde;
    }
}

// The engine against ODE's iterative and direct solvers on one scene.
template <void (EngineScene::*engine)(int), void (OdeScene::*ode)(int)>
void compareSolvers(benchmark::State& state) {
    const int size = int(state.range(0));
    for (auto _ : state) {
        double bestEngine = 1e30;
        double bestIterative = 1e30;
        double bestDirect = 1e30;
        for (int round = 0; round < KorvoBench::benchRounds(); ++round) {
            bestEngine = std::min(bestEngine, timedSteps(engine, size));
            bestIterative = std::min(bestIterative, timedSteps(ode, size));
            bestDirect = std::min(bestDirect, timedSteps<DirectOdeScene>(ode, size));
        }
        state.SetIterationTime(bestEngine);
        state.counters["engine_ms"] = bestEngine * 1e3;
        state.counters["ode_iterative_ms"] = bestIterative * 1e3;
        state.counters["ode_direct_ms"] = bestDirect * 1e3;
        state.counters["engine_over_ode_iterative"] = bestEngine / bestIterative;
        state.counters["engine_over_ode_direct"] = bestEngine / bestDirect;
    }
}

void BM_HingeChain(benchmark::State& state) {
    compare(state, &EngineScene::chain, &OdeScene::chain);
}

// The contacts per step of the engine and of ODE on the same pile, counted
// in runs of their own, and the share of the engine's that ODE's direct
// solver takes.
void BM_BoxPile(benchmark::State& state) {
    compare(state, &EngineScene::pile, &OdeScene::pile);
    const int boxes = int(state.range(0));
    EngineScene engine;
    engine.pile(boxes);
    zan::ref_ptr<ContactCounter> counter = new ContactCounter();
    engine.sim->add(counter.get());
    OdeScene ode;
    ode.pile(boxes);
    ode.countIslands = true;
    for (int i = 0; i < STEPS; ++i) {
        engine.step();
        ode.step();
    }
    state.counters["engine_contacts"] = double(counter->contacts) / STEPS;
    state.counters["engine_direct_contacts"] = double(counter->direct) / STEPS;
    state.counters["ode_contacts"] = double(ode.contactCount) / STEPS;
    state.counters["engine_largest_island_contacts"] = double(counter->largestIsland) / STEPS;
    state.counters["ode_largest_island_contacts"] = double(ode.largestIsland) / STEPS;
}

BENCHMARK(BM_HingeChain)->Arg(25)->Arg(50)->Arg(100)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxPile)->Arg(50)->Arg(100)->Arg(200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(compareSolvers<&EngineScene::bob, &OdeScene::bob>)
    ->Name("BM_LightBob")
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(compareSolvers<&EngineScene::hanging, &OdeScene::hanging>)
    ->Name("BM_HangingChain")
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

double korvoHumanoidSteps() {
    zan::ref_ptr<zanSDK::Simulation> simulation = KorvoBench::loadHumanoid();
    if (!simulation) return -1;
    double start = KorvoBench::threadSeconds();
    for (int i = 0; i < STEPS; ++i) simulation->stepForward();
    return KorvoBench::threadSeconds() - start;
}

#ifdef KORVO_BENCH_MUJOCO
// The thread time of STEPS of MuJoCo's step on a model it loaded, each joint
// turned to `angle` first; frees the model.
double mujocoSteps(mjModel* model, double angle = 0) {
    mjData* data = mj_makeData(model);
    if (angle != 0)
        for (int j = 0; j < model->njnt; ++j) data->qpos[model->jnt_qposadr[j]] = angle;
    double start = KorvoBench::threadSeconds();
    for (int i = 0; i < STEPS; ++i) mj_step(model, data);
    double seconds = KorvoBench::threadSeconds() - start;
    mj_deleteData(data);
    mj_deleteModel(model);
    return seconds;
}

// MuJoCo holds the root of a URDF robot itself and keeps every moving joint.
double mujocoHumanoidSteps() {
    char error[1000] = "";
    mjModel* model = mj_loadXML(KorvoBench::humanoidFiles().unbolted().c_str(), nullptr, error, sizeof error);
    if (!model) return -1;
    model->opt.disableflags |= mjDSBL_CONTACT;
    model->opt.gravity[2] = -9.80665;
    return mujocoSteps(model, 0.3);
}
#endif

void BM_Humanoid(benchmark::State& state) {
    std::vector<std::function<double()>> measurements = {korvoHumanoidSteps};
#ifdef KORVO_BENCH_MUJOCO
    measurements.push_back(mujocoHumanoidSteps);
#endif
    for (auto _ : state) {
        std::vector<double> best = KorvoBench::fastestOfEach(measurements);
        if (*std::min_element(best.begin(), best.end()) < 0) {
            state.SkipWithError("a robot did not load");
            break;
        }
        state.SetIterationTime(best[0]);
        state.counters["korvo_ms"] = best[0] * 1e3;
        if (best.size() > 1) {
            state.counters["mujoco_ms"] = best[1] * 1e3;
            state.counters["korvo_over_mujoco"] = best[0] / best[1];
        }
    }
}

BENCHMARK(BM_Humanoid)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

namespace {

// One link of an articulated robot: a box, the hinge to its parent (the
// world for -1) at a point of the parent and about an axis, both in the
// world when the robot is built (all bodies start unturned).
struct Link {
    zan::Vec3 halfExtents;
    zan::Vec3 centre;
    int parent;
    zan::Vec3 pivot;
    zan::Vec3 axis;
};

std::vector<Link> armLinks(int links) {
    std::vector<Link> arm;
    for (int i = 0; i < links; ++i) {
        const zan::Vec3 axis = i % 2 ? zan::Vec3::Z_AXIS() : zan::Vec3::Y_AXIS();
        arm.push_back({LINK, {(2 * i + 1) * LINK.x(), 0, 1}, i - 1, {2 * i * LINK.x(), 0, 1}, axis});
    }
    return arm;
}

// A torso hinged to the world at its top, and four limbs of three links
// reaching out sideways from its shoulders and hips.
std::vector<Link> treeLinks() {
    const zan::Vec3 torso(0.1, 0.1, 0.2);
    std::vector<Link> tree = {{torso, {0, 0, 1}, -1, {0, 0, 1.2}, zan::Vec3::Y_AXIS()}};
    for (int limb = 0; limb < 4; ++limb) {
        const double side = limb % 2 ? 1 : -1;
        const double z = limb < 2 ? 1.15 : 0.85;
        for (int k = 0; k < 3; ++k) {
            const double start = side * (torso.x() + 2 * k * LINK.x());
            const zan::Vec3 axis = k == 1 ? zan::Vec3::Z_AXIS() : zan::Vec3::Y_AXIS();
            const int parent = k == 0 ? 0 : int(tree.size()) - 1;
            tree.push_back({LINK, {start + side * LINK.x(), 0, z}, parent, {start, 0, z}, axis});
        }
    }
    return tree;
}

std::vector<Link> robotLinks(int robot) {
    return robot == 13 ? treeLinks() : armLinks(robot);
}

// Contacts off, as in MuJoCo's.
zan::ref_ptr<zanSDK::Simulation> korvoRobot(const std::vector<Link>& links, bool treeStep) {
    zan::ref_ptr<zanSDK::Simulation> sim = new zanSDK::Simulation();
    sim->getDynamicsSystem()->setLinearTreeStep(treeStep);
    std::vector<zan::RigidBody*> bodies;
    for (const Link& link : links) {
        zan::ref_ptr<zan::RigidBody> b = new zan::RigidBody();
        zan::ref_ptr<zanCollide::Geometry> geometry = new zanCollide::Geometry(new zanCollide::Box(link.halfExtents));
        geometry->setEnableCollisions(false);
        b->add(geometry.get());
        b->setPosition(link.centre);
        sim->add(b.get());
        bodies.push_back(b.get());
        const zan::Quat axis(zan::Vec3::Z_AXIS(), link.axis);
        zan::RigidBody* parent = link.parent < 0 ? nullptr : bodies[std::size_t(link.parent)];
        const zan::Vec3 onParent = parent ? link.pivot - links[std::size_t(link.parent)].centre : link.pivot;
        zan::ref_ptr<zan::Hinge> hinge =
            new zan::Hinge(b.get(), new zan::Frame(zan::AffineMatrix4x4(axis, link.pivot - link.centre)), parent,
                           new zan::Frame(zan::AffineMatrix4x4(axis, onParent)));
        sim->add(hinge.get());
    }
    return sim;
}

double korvoRobotSteps(int robot, bool treeStep) {
    zan::ref_ptr<zanSDK::Simulation> sim = korvoRobot(robotLinks(robot), treeStep);
    double start = KorvoBench::threadSeconds();
    for (int i = 0; i < STEPS; ++i) sim->stepForward();
    return KorvoBench::threadSeconds() - start;
}

#ifdef KORVO_BENCH_MUJOCO
std::string vec(const zan::Vec3& v) {
    std::ostringstream out;
    out.precision(17);
    out << v.x() << ' ' << v.y() << ' ' << v.z();
    return out.str();
}

// The same robot in MuJoCo's terms: bodies nested in their parents, each
// with its hinge, contacts off.
std::string mujocoRobot(const std::vector<Link>& links) {
    std::vector<std::vector<int>> children(links.size() + 1);
    for (std::size_t i = 0; i < links.size(); ++i) children[std::size_t(links[i].parent + 1)].push_back(int(i));
    std::function<std::string(int)> body = [&](int i) {
        const Link& link = links[std::size_t(i)];
        const zan::Vec3 base = link.parent < 0 ? zan::Vec3(0, 0, 0) : links[std::size_t(link.parent)].centre;
        std::string text = "<body pos=\"" + vec(link.centre - base) + "\"><joint type=\"hinge\" pos=\"" +
                           vec(link.pivot - link.centre) + "\" axis=\"" + vec(link.axis) +
                           "\"/><geom type=\"box\" density=\"1000\" size=\"" + vec(link.halfExtents) + "\"/>";
        for (int c : children[std::size_t(i + 1)]) text += body(c);
        return text + "</body>";
    };
    std::string world;
    for (int c : children[0]) world += body(c);
    std::ostringstream step;
    step.precision(17);
    step << H;
    return "<mujoco><option timestep=\"" + step.str() +
           "\" integrator=\"Euler\" gravity=\"0 0 -9.80665\"><flag contact=\"disable\"/></option><worldbody>" +
           world + "</worldbody></mujoco>";
}

double mujocoRobotSteps(int robot) {
    zanTest::TempDir dir;
    const std::string path = dir.write("robot.xml", mujocoRobot(robotLinks(robot)));
    char error[1000] = "";
    mjModel* model = mj_loadXML(path.c_str(), nullptr, error, sizeof error);
    if (!model) return -1;
    return mujocoSteps(model);
}
#endif

// Arg 7 and 20: the arms; 13: the tree.
void BM_ArticulatedRobot(benchmark::State& state) {
    const int robot = int(state.range(0));
    std::vector<std::function<double()>> measurements = {[robot] { return korvoRobotSteps(robot, false); },
                                                         [robot] { return korvoRobotSteps(robot, true); }};
#ifdef KORVO_BENCH_MUJOCO
    measurements.push_back([robot] { return mujocoRobotSteps(robot); });
#endif
    for (auto _ : state) {
        std::vector<double> best = KorvoBench::fastestOfEach(measurements);
        if (*std::min_element(best.begin(), best.end()) < 0) {
            state.SkipWithError("MuJoCo did not load the robot");
            break;
        }
        state.SetIterationTime(best[0]);
        state.counters["dense_us_per_step"] = best[0] / STEPS * 1e6;
        state.counters["tree_us_per_step"] = best[1] / STEPS * 1e6;
        state.counters["dense_over_tree"] = best[0] / best[1];
        if (best.size() > 2) {
            state.counters["mujoco_us_per_step"] = best[2] / STEPS * 1e6;
            state.counters["dense_over_mujoco"] = best[0] / best[2];
            state.counters["tree_over_mujoco"] = best[1] / best[2];
        }
    }
}

BENCHMARK(BM_ArticulatedRobot)->Arg(7)->Arg(20)->Arg(13)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
