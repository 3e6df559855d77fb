// The linear-time direct step of joint trees against ODE's dense direct
// step: one step from the same state, on a hanging chain, an arm of mixed
// joints with a motor inside its force range, a branching tree, the arms
// and the tree of the step benchmark and a hinge pushed into its stop,
// each shaken first so that the joints have drifted and their error terms
// act;
// the islands it must leave to ODE (a loop, a contact, a hinge leaving its
// stop, a motor at its force range), which it does not step; and a
// simulation that turns it on, against one that does not, with a chain
// beside a column of boxes, alone, or beside a moving kinematic body.

#include "Scene.h"
#include "internal/Ode.h"
#include "internal/Regularization.h"
#include "internal/TreeDynamics.h"
#include "zan/DynamicsSystem.h"
#include "zan/Hinge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace treeDynamicsTest {

const double H = 1.0 / 60.0;

struct World {
    dWorldID id;
    std::vector<dBodyID> bodies;
    std::vector<dJointID> joints;
    // Where ODE writes each joint's force: a deque, whose elements stay put.
    std::deque<dJointFeedback> feedback;

    World() {
        zan::Internal::ensureOde();
        id = dWorldCreate();
        dWorldSetGravity(id, 0, 0, -9.80665);
        auto rows = zan::Internal::Regularization::of(1e-8, 2.0 / 60, H);
        dWorldSetERP(id, rows.erp);
        dWorldSetCFM(id, rows.cfm);
    }
    ~World() { dWorldDestroy(id); }

    dBodyID box(double x, double y, double z, double lx, double ly, double lz) {
        dBodyID b = dBodyCreate(id);
        dMass m;
        dMassSetBox(&m, 1000, lx, ly, lz);
        dBodySetMass(b, &m);
        dBodySetPosition(b, x, y, z);
        dBodySetFiniteRotationMode(b, 1);
        bodies.push_back(b);
        return b;
    }
    dJointID keep(dJointID j) {
        feedback.push_back({});
        dJointSetFeedback(j, &feedback.back());
        joints.push_back(j);
        return j;
    }
    dJointID hinge(dBodyID a, dBodyID b, const double* anchor, const double* axis) {
        dJointID j = dJointCreateHinge(id, nullptr);
        dJointAttach(j, a, b);
        dJointSetHingeAnchor(j, anchor[0], anchor[1], anchor[2]);
        dJointSetHingeAxis(j, axis[0], axis[1], axis[2]);
        return keep(j);
    }
    dJointID ball(dBodyID a, dBodyID b, const double* anchor) {
        dJointID j = dJointCreateBall(id, nullptr);
        dJointAttach(j, a, b);
        dJointSetBallAnchor(j, anchor[0], anchor[1], anchor[2]);
        return keep(j);
    }
    dJointID slider(dBodyID a, dBodyID b, const double* axis) {
        dJointID j = dJointCreateSlider(id, nullptr);
        dJointAttach(j, a, b);
        dJointSetSliderAxis(j, axis[0], axis[1], axis[2]);
        return keep(j);
    }
    dJointID fixed(dBodyID a, dBodyID b) {
        dJointID j = dJointCreateFixed(id, nullptr);
        dJointAttach(j, a, b);
        dJointSetFixed(j);
        return keep(j);
    }
    dJointID motor(dBodyID a, dBodyID b, const double* axis, double speed, double fmax) {
        dJointID j = dJointCreateAMotor(id, nullptr);
        dJointAttach(j, a, b);
        dJointSetAMotorNumAxes(j, 1);
        dJointSetAMotorAxis(j, 0, 1, axis[0], axis[1], axis[2]);
        dJointSetAMotorParam(j, dParamVel, speed);
        dJointSetAMotorParam(j, dParamFMax, fmax);
        return keep(j);
    }

    // Spins and pushes every body, the same in each world, and lets ODE
    // step a while so that the joints drift from where they were made.
    void shake() {
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            const double k = double(i + 1);
            dBodySetLinearVel(bodies[i], 0.3 * std::sin(k), 0.2 * std::cos(2 * k), 0.1 * k);
            dBodySetAngularVel(bodies[i], 2 * std::cos(k), 1.5 * std::sin(3 * k), 3 * std::sin(k));
            dBodySetGyroscopicMode(bodies[i], 1);
        }
        for (int s = 0; s < 30; ++s) dWorldStep(id, H);
        for (std::size_t i = 0; i < bodies.size(); ++i)
            dBodyAddForce(bodies[i], 0.5 * std::cos(double(i)), 0.1, 0.2 * std::sin(double(i)));
    }
};

using Scene = std::function<void(World&)>;

const double Y[3] = {0, 1, 0};
const double Z[3] = {0, 0, 1};
const double X[3] = {1, 0, 0};

// Twelve 0.2 m links hinged end to end about y, hanging from the world.
void chain(World& w) {
    dBodyID previous = nullptr;
    for (int i = 0; i < 12; ++i) {
        dBodyID link = w.box(0.2 * i + 0.1, 0, 5, 0.2, 0.04, 0.04);
        const double anchor[3] = {0.2 * i, 0, 5};
        w.hinge(link, previous, anchor, Y);
        previous = link;
    }
}

// A base bolted to the world and seven links on hinges about alternating
// axes, a slider, a ball and a tool fixed to the last; one hinge driven by a
// motor that its force range does not reach.
void arm(World& w) {
    dBodyID base = w.box(0, 0, 0.05, 0.2, 0.2, 0.1);
    w.fixed(base, nullptr);
    dBodyID previous = base;
    for (int i = 0; i < 7; ++i) {
        const double z = 0.1 + 0.15 * i;
        dBodyID link = w.box(0.01 * i, 0, z + 0.075, 0.05, 0.05, 0.15);
        const double anchor[3] = {0.01 * i, 0, z};
        const double* axis = i % 2 ? Y : Z;
        if (i == 3)
            w.slider(link, previous, Z);
        else if (i == 5)
            w.ball(link, previous, anchor);
        else
            w.hinge(previous, link, anchor, axis);
        if (i == 2) w.motor(previous, link, axis, 0.5, 1e4);
        previous = link;
    }
    dBodyID tool = w.box(0.06, 0, 1.3, 0.02, 0.02, 0.05);
    w.fixed(tool, previous);
}

// A free torso with four limbs of three links: hips and shoulders balls,
// knees and elbows hinges, ankles and wrists hinges about another axis.
void tree(World& w) {
    dBodyID torso = w.box(0, 0, 2, 0.3, 0.2, 0.5);
    for (int limb = 0; limb < 4; ++limb) {
        const double side = limb % 2 ? 1 : -1;
        const double top = limb < 2 ? 2.25 : 1.75;
        const double dir = limb < 2 ? 1 : -1;
        dBodyID previous = torso;
        for (int k = 0; k < 3; ++k) {
            const double x = side * (0.15 + 0.1 * k + 0.05);
            dBodyID link = w.box(x, 0, top + dir * 0.02 * k, 0.1, 0.05, 0.05);
            const double anchor[3] = {side * (0.15 + 0.1 * k), 0, top + dir * 0.02 * k};
            if (k == 0)
                w.ball(previous, link, anchor);
            else
                w.hinge(link, previous, anchor, k == 1 ? Y : X);
            previous = link;
        }
    }
}

// The robots that bench/EngineStepBench steps: arms of 0.2 m links hinged
// end to end from the world about alternating axes, and a torso hinged to
// the world at its top with four limbs of three links reaching out
// sideways, a limb's middle hinge about another axis.
void hingedArm(World& w, int links) {
    dBodyID previous = nullptr;
    for (int i = 0; i < links; ++i) {
        dBodyID link = w.box(0.2 * i + 0.1, 0, 1, 0.2, 0.08, 0.08);
        const double anchor[3] = {0.2 * i, 0, 1};
        w.hinge(link, previous, anchor, i % 2 ? Z : Y);
        previous = link;
    }
}

void benchTree(World& w) {
    dBodyID torso = w.box(0, 0, 1, 0.2, 0.2, 0.4);
    const double top[3] = {0, 0, 1.2};
    w.hinge(torso, nullptr, top, Y);
    for (int limb = 0; limb < 4; ++limb) {
        const double side = limb % 2 ? 1 : -1;
        const double z = limb < 2 ? 1.15 : 0.85;
        dBodyID previous = torso;
        for (int k = 0; k < 3; ++k) {
            const double start = side * (0.1 + 0.2 * k);
            dBodyID link = w.box(start + side * 0.1, 0, z, 0.2, 0.08, 0.08);
            const double anchor[3] = {start, 0, z};
            w.hinge(link, previous, anchor, k == 1 ? Z : Y);
            previous = link;
        }
    }
}

struct Case {
    std::string name;
    Scene build;
    // What happens to the shaken scene before the step compared.
    Scene then = [](World&) {};
};

// The fourth hinge of the chain at its upper stop, turning into it.
void pushIntoStop(World& w) {
    const dReal angle = dJointGetHingeAngle(w.joints[3]);
    dJointSetHingeParam(w.joints[3], dParamLoStop, angle - 1);
    dJointSetHingeParam(w.joints[3], dParamHiStop, angle);
    const dReal* w2 = dBodyGetAngularVel(w.bodies[2]);
    dBodySetAngularVel(w.bodies[3], w2[0], w2[1] + 5, w2[2]);
}

class TreeStep : public testing::TestWithParam<Case> {};

double largest(const World& w) {
    double m = 0;
    for (dBodyID b : w.bodies)
        for (int i = 0; i < 3; ++i)
            m = std::max({m, std::abs(dBodyGetLinearVel(b)[i]), std::abs(dBodyGetAngularVel(b)[i])});
    return m;
}

TEST_P(TreeStep, OneStepGivesTheVelocitiesOfOdesDirectStep) {
    World ode, tree;
    GetParam().build(ode);
    GetParam().build(tree);
    ode.shake();
    tree.shake();
    GetParam().then(ode);
    GetParam().then(tree);
    dWorldStep(ode.id, H);
    zan::Internal::TreeDynamics solver;
    ASSERT_EQ(solver.step(tree.id, tree.bodies, H).size(), tree.bodies.size());
    const double scale = largest(ode);
    ASSERT_GT(scale, 0.1);
    double worst = 0;
    for (std::size_t i = 0; i < ode.bodies.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            worst = std::max(worst, std::abs(dBodyGetLinearVel(ode.bodies[i])[k] - dBodyGetLinearVel(tree.bodies[i])[k]));
            worst = std::max(worst, std::abs(dBodyGetAngularVel(ode.bodies[i])[k] - dBodyGetAngularVel(tree.bodies[i])[k]));
            EXPECT_NEAR(dBodyGetPosition(ode.bodies[i])[k], dBodyGetPosition(tree.bodies[i])[k], 1e-12);
            EXPECT_EQ(dBodyGetForce(tree.bodies[i])[k], 0);
        }
    EXPECT_LT(worst / scale, 1e-9) << "worst relative velocity difference " << worst / scale;
    for (std::size_t j = 0; j < ode.joints.size(); ++j)
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(ode.feedback[j].f1[k], tree.feedback[j].f1[k], 1e-6 * (1 + std::abs(ode.feedback[j].f1[k])));
            EXPECT_NEAR(ode.feedback[j].t2[k], tree.feedback[j].t2[k], 1e-6 * (1 + std::abs(ode.feedback[j].t2[k])));
        }
    RecordProperty("relative_velocity_error", testing::PrintToString(worst / scale));
}

INSTANTIATE_TEST_SUITE_P(ZanEngine, TreeStep,
                         testing::Values(Case{"HangingChain", chain}, Case{"ArmOfMixedJoints", arm},
                                         Case{"BranchingTree", tree},
                                         Case{"ArmOfSevenHinges", [](World& w) { hingedArm(w, 7); }},
                                         Case{"ArmOfTwentyHinges", [](World& w) { hingedArm(w, 20); }},
                                         Case{"TreeOfThirteenHingedBodies", benchTree},
                                         Case{"HingePushedIntoItsStop", chain, pushIntoStop}),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// Islands whose system is not a tree of bilateral rows.
void ring(World& w) {
    chain(w);
    const double anchor[3] = {2.4, 0, 5};
    w.ball(w.bodies.back(), w.bodies.front(), anchor);
}

void touching(World& w) {
    chain(w);
    dContact contact{};
    contact.geom.pos[0] = 1;
    contact.geom.pos[2] = 4.98;
    contact.geom.normal[2] = 1;
    contact.surface.mode = 0;
    contact.surface.mu = 1;
    dJointAttach(dJointCreateContact(w.id, nullptr, &contact), w.bodies[5], nullptr);
}

// The fourth hinge at its upper stop, turning away from it: the stop's row
// would pull, and ODE's solver leaves it without force.
void leavingItsStop(World& w) {
    chain(w);
    dJointSetHingeParam(w.joints[3], dParamLoStop, -1.0);
    dJointSetHingeParam(w.joints[3], dParamHiStop, 0.0);
    dBodySetAngularVel(w.bodies[3], 0, -5, 0);
}



void overloadedMotor(World& w) {
    chain(w);
    w.motor(w.bodies[2], w.bodies[3], Y, 50, 1e-3);
}

class LeftToOde : public testing::TestWithParam<Case> {};

TEST_P(LeftToOde, IslandsOutsideItsReachAreNotStepped) {
    World w;
    GetParam().build(w);
    const dReal before = dBodyGetPosition(w.bodies[4])[2];
    zan::Internal::TreeDynamics solver;
    EXPECT_TRUE(solver.step(w.id, w.bodies, H).empty());
    EXPECT_EQ(dBodyGetPosition(w.bodies[4])[2], before);
}

INSTANTIATE_TEST_SUITE_P(ZanEngine, LeftToOde,
                         testing::Values(Case{"Loop", ring}, Case{"Contact", touching}, Case{"HingeLeavingItsStop", leavingItsStop},
                                         Case{"MotorAtItsForceRange", overloadedMotor}),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// One solver kept over steps whose islands change between them: the
// chain closed into a loop (left to ODE), opened again (a tree again, then
// stepped as ODE steps it), split in two by a hinge disabled, and a link
// made kinematic (which leaves the links joined to it to ODE); each step
// from the same state as ODE's.
TEST(TreeStepOverChanges, FollowsTheIslandsAsTheirJointsAndBodiesChange) {
    World ode, tree;
    chain(ode);
    chain(tree);
    ode.shake();
    tree.shake();
    const double anchor[3] = {2.4, 0, 5};
    const dJointID odeLoop = ode.ball(ode.bodies.back(), ode.bodies.front(), anchor);
    const dJointID treeLoop = tree.ball(tree.bodies.back(), tree.bodies.front(), anchor);
    dJointDisable(odeLoop);
    dJointDisable(treeLoop);
    struct Change {
        std::string name;
        std::function<void(World&, dJointID)> apply;
        std::size_t stepped;
    };
    const std::vector<Change> changes = {
        {"as built", [](World&, dJointID) {}, 12},
        {"again", [](World&, dJointID) {}, 12},
        {"closed into a loop", [](World&, dJointID loop) { dJointEnable(loop); }, 0},
        {"opened again", [](World&, dJointID loop) { dJointDisable(loop); }, 12},
        {"split by a disabled hinge", [](World& w, dJointID) { dJointDisable(w.joints[6]); }, 12},
        {"a link made kinematic", [](World& w, dJointID) { dBodySetKinematic(w.bodies[9]); }, 6},
    };
    zan::Internal::TreeDynamics solver;
    for (const Change& change : changes) {
        change.apply(ode, odeLoop);
        change.apply(tree, treeLoop);
        std::vector<dBodyID> dynamic;
        for (dBodyID b : tree.bodies)
            if (!dBodyIsKinematic(b)) dynamic.push_back(b);
        const std::size_t stepped = solver.step(tree.id, tree.bodies, H).size();
        ASSERT_EQ(stepped, change.stepped) << change.name;
        if (stepped == 0) continue;
        // What the solver left, ODE steps, as in a simulation; the world
        // stepped by ODE alone steps all of it.
        for (dBodyID b : dynamic) dBodyDisable(b);
        dWorldStep(tree.id, H);
        for (dBodyID b : dynamic) dBodyEnable(b);
        dWorldStep(ode.id, H);
        const double scale = largest(ode);
        for (std::size_t i = 0; i < ode.bodies.size(); ++i)
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(dBodyGetLinearVel(ode.bodies[i])[k], dBodyGetLinearVel(tree.bodies[i])[k], 1e-9 * scale)
                    << change.name << ", body " << i;
                EXPECT_NEAR(dBodyGetAngularVel(ode.bodies[i])[k], dBodyGetAngularVel(tree.bodies[i])[k], 1e-9 * scale)
                    << change.name << ", body " << i;
            }
    }
}

// What stands beside the chain: a column of boxes on the ground (an
// island of contacts, which ODE's dense step takes), nothing (every
// directly solved body is then the tree step's, and ODE's dense pass has
// nothing left to move), or a kinematic body that moves (which ODE's
// pass moves).
enum Beside { COLUMN, NOTHING, MOVING_KINEMATIC_BODY };

// A chain hanging from the world beside what `beside` says: the chain is a
// joint tree.
struct Robot {
    zan::ref_ptr<zanSDK::Simulation> sim = zanTest::simulation();
    std::vector<zan::ref_ptr<zan::RigidBody>> links;
    std::vector<zan::ref_ptr<zan::RigidBody>> column;
    std::vector<zan::ref_ptr<zan::Hinge>> hinges;

    explicit Robot(bool treeStep, Beside beside = COLUMN) {
        sim->getDynamicsSystem()->setLinearTreeStep(treeStep);
        zan::ref_ptr<zanCollide::Geometry> ground = new zanCollide::Geometry(new zanCollide::Box(zan::Vec3(5, 5, 0.5)));
        ground->setLocalTransform(zan::AffineMatrix4x4::translate({0, 0, -0.5}));
        sim->add(ground.get());
        if (beside == COLUMN)
            for (int i = 0; i < 3; ++i) column.push_back(zanTest::box(*sim, {0.1, 0.1, 0.1}, {2, 0, 0.1 + 0.2 * i}));
        if (beside == MOVING_KINEMATIC_BODY) {
            column.push_back(zanTest::box(*sim, {0.1, 0.1, 0.1}, {2, 0, 1}, zan::RigidBody::KINEMATICS));
            column.back()->setVelocity({0.5, 0, 0.2});
            column.back()->setAngularVelocity({0, 0, 1});
        }
        const zan::Quat aboutY(zan::Vec3::Z_AXIS(), zan::Vec3::Y_AXIS());
        zan::RigidBody* previous = nullptr;
        for (int i = 0; i < 6; ++i) {
            auto link = zanTest::box(*sim, {0.1, 0.02, 0.02}, {-1 + 0.2 * i + 0.1, 0, 3});
            zan::ref_ptr<zan::Hinge> hinge = new zan::Hinge(
                link.get(), new zan::Frame(zan::AffineMatrix4x4(aboutY, {-0.1, 0, 0})), previous,
                new zan::Frame(zan::AffineMatrix4x4(aboutY, previous ? zan::Vec3(0.1, 0, 0) : zan::Vec3(-1, 0, 3))));
            sim->add(hinge.get());
            hinges.push_back(hinge);
            links.push_back(link);
            previous = link.get();
        }
    }
};

class TreeStepBeside : public ::testing::TestWithParam<Beside> {};

TEST_P(TreeStepBeside, MovesTheChainAsTheDenseStepAndWhatIsBesideAsBefore) {
    Robot dense(false, GetParam()), tree(true, GetParam());
    const std::vector<double> start = zanTest::bodyStates(tree.column);
    zanTest::stepInTurn(*dense.sim, *tree.sim, 3);
    EXPECT_EQ(zanTest::bodyStates(dense.column), zanTest::bodyStates(tree.column));
    if (GetParam() == MOVING_KINEMATIC_BODY) {
        EXPECT_NE(start, zanTest::bodyStates(tree.column));
    }
    const std::vector<double> a = zanTest::bodyStates(dense.links);
    const std::vector<double> b = zanTest::bodyStates(tree.links);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << "state " << i;
    ASSERT_GT(dense.links.back()->getVelocity().length(), 0.1);
    for (std::size_t i = 0; i < dense.hinges.size(); ++i) {
        const zan::Vec3 f = dense.hinges[i]->getLastForce();
        EXPECT_LT((f - tree.hinges[i]->getLastForce()).length(), 1e-6 * f.length()) << "hinge " << i;
    }
}

std::string besideName(const ::testing::TestParamInfo<Beside>& info) {
    const char* names[] = {"Column", "Nothing", "MovingKinematicBody"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(ZanEngine, TreeStepBeside, ::testing::Values(COLUMN, NOTHING, MOVING_KINEMATIC_BODY),
                         besideName);

} // namespace treeDynamicsTest
