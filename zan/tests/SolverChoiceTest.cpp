// Which ODE solver integrates which bodies: islands of bodies joined by
// constraints and contacts, each solved directly or iteratively as its
// constraints ask, and stepped together without one disturbing the other.

#include "Scene.h"
#include "internal/ContactGenerator.h"
#include "internal/SolverIslands.h"
#include "zan/Hinge.h"
#include "zan/LockJoint.h"
#include "zanCollide/Sphere.h"
#include "zanSDK/StepEventListener.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

namespace {

using zan::AffineMatrix4x4;
using zan::DynamicsSystem;
using zan::Quat;
using zan::Vec3;

const double g = 9.80665;

// A 1 cm ball on a massless 1 m arm, hinged to the world about y and let go
// at `angle`: I / (m L^2) = 4e-5.
struct Bob {
    zan::ref_ptr<zan::RigidBody> body;
    zan::ref_ptr<zan::Hinge> hinge;
};

Bob bob(zanSDK::Simulation& sim, double angle, const Vec3& pivot = {0, 0, 2}) {
    Bob b;
    const Quat turn(angle, Vec3::Y_AXIS());
    const Quat aboutY(Vec3::Z_AXIS(), Vec3::Y_AXIS());
    b.body = new zan::RigidBody();
    b.body->add(new zanCollide::Geometry(new zanCollide::Sphere(0.01)));
    b.body->setLocalTransform(AffineMatrix4x4(turn, pivot + turn.rotate(Vec3(0, 0, -1))));
    sim.add(b.body.get());
    b.hinge = new zan::Hinge(b.body.get(), new zan::Frame(AffineMatrix4x4(aboutY, {0, 0, 1})), nullptr,
                             new zan::Frame(AffineMatrix4x4(aboutY, pivot)));
    sim.add(b.hinge.get());
    return b;
}

// `links` boxes of 0.2 m hinged end to end, hanging free from the world.
std::vector<zan::ref_ptr<zan::Hinge>> chain(zanSDK::Simulation& sim, int links, const Vec3& start) {
    std::vector<zan::ref_ptr<zan::Hinge>> hinges;
    zan::RigidBody* previous = nullptr;
    const Quat aboutY(Vec3::Z_AXIS(), Vec3::Y_AXIS());
    for (int i = 0; i < links; ++i) {
        auto link = zanTest::box(sim, {0.1, 0.02, 0.02}, start + Vec3(0.2 * i + 0.1, 0, 0));
        zan::ref_ptr<zan::Hinge> hinge =
            previous ? new zan::Hinge(link.get(), new zan::Frame(AffineMatrix4x4(aboutY, {-0.1, 0, 0})), previous,
                                      new zan::Frame(AffineMatrix4x4(aboutY, {0.1, 0, 0})))
                     : new zan::Hinge(link.get(), new zan::Frame(AffineMatrix4x4(aboutY, {-0.1, 0, 0})), nullptr,
                                      nullptr);
        sim.add(hinge.get());
        hinges.push_back(hinge);
        previous = link.get();
    }
    return hinges;
}

DynamicsSystem::Solver solverOf(zanSDK::Simulation& sim, const zan::RigidBody& body) {
    zan::Internal::SolverIslands islands;
    islands.build(sim.getRigidBodies(), sim.getConstraints());
    return islands.solverOf(body);
}

// The time between the first and the third downward zero crossing.
double periodOf(zanSDK::Simulation& sim, zan::Hinge& hinge) {
    std::vector<double> crossings;
    double time = 0;
    double last = hinge.getAngle();
    while (crossings.size() < 3 && time < 20) {
        sim.stepForward();
        time += sim.getTimeStep();
        double now = hinge.getAngle();
        if (last > 0 && now <= 0) crossings.push_back(time - sim.getTimeStep() * now / (now - last));
        last = now;
    }
    return crossings.size() < 3 ? std::nan("") : (crossings[2] - crossings[0]) / 2;
}

double bobPeriod(double amplitude) {
    return 4 * std::sqrt((1 + 0.4 * 1e-4) / g) * std::comp_ellint_1(std::sin(amplitude / 2));
}

struct IslandCase {
    const char* name;
    zan::Constraint::SolveType bobType;
    int chainLinks;
    zan::Constraint::SolveType chainFirstType;
    zan::Constraint::SolveType chainLastType;
    DynamicsSystem::Solver bobSolver;
    DynamicsSystem::Solver chainSolver;
};

class SolverIslands : public testing::TestWithParam<IslandCase> {};

TEST_P(SolverIslands, EachIslandTakesTheSolverItsConstraintsAskFor) {
    const IslandCase& c = GetParam();
    auto sim = zanTest::simulation();
    Bob b = bob(*sim, 0.5);
    b.hinge->setSolveType(c.bobType);
    auto hinges = chain(*sim, c.chainLinks, {5, 0, 2});
    hinges.front()->setSolveType(c.chainFirstType);
    hinges.back()->setSolveType(c.chainLastType);
    auto loose = zanTest::box(*sim, {0.1, 0.1, 0.1}, {-5, 0, 2});
    sim->stepForward();
    EXPECT_EQ(solverOf(*sim, *b.body), c.bobSolver);
    EXPECT_EQ(solverOf(*sim, *hinges.front()->getBodyAt(0)), c.chainSolver);
    EXPECT_EQ(solverOf(*sim, *loose), DynamicsSystem::ITERATIVE_SOLVER) << "no constraint asks";
}

using C = zan::Constraint;
constexpr auto DIRECT = DynamicsSystem::DIRECT_SOLVER;
constexpr auto ITERATIVE = DynamicsSystem::ITERATIVE_SOLVER;

INSTANTIATE_TEST_SUITE_P(
    ZanEngine, SolverIslands,
    testing::Values(
        IslandCase{"SmallIslandsAreSolvedDirectly", C::AUTOMATIC, 8, C::AUTOMATIC, C::AUTOMATIC, DIRECT, DIRECT},
        IslandCase{"LargeIslandsIteratively", C::AUTOMATIC, 60, C::AUTOMATIC, C::AUTOMATIC, DIRECT, ITERATIVE},
        IslandCase{"IterativeWhereAsked", C::ITERATIVE, 8, C::AUTOMATIC, C::ITERATIVE, ITERATIVE, ITERATIVE},
        IslandCase{"DirectWhereAskedWhateverTheSize", C::DIRECT, 60, C::AUTOMATIC, C::DIRECT_AND_ITERATIVE, DIRECT,
                   DIRECT},
        IslandCase{"ADirectRequestOutweighsAnIterativeOne", C::AUTOMATIC, 8, C::ITERATIVE, C::DIRECT, DIRECT, DIRECT}),
    [](const auto& info) { return std::string(info.param.name); });

// A frame of negligible mass locked onto a small chain by a lock made a
// little elastic, so that it stays a joint of its own (a rigid one would
// weld the frame onto the link): the direct solver's factorisation would
// lose it, so the engine's choice is iterative, and the chain swings on.
TEST(SolverChoice, AnIslandOfVeryUnevenMassesIsSolvedIteratively) {
    auto sim = zanTest::simulation();
    auto hinges = chain(*sim, 4, {0, 0, 2});
    zan::RigidBody* last = hinges.back()->getBodyAt(0);
    EXPECT_EQ(solverOf(*sim, *last), DIRECT);
    auto tool = zanTest::box(*sim, {0.01, 0.01, 0.01}, {0.85, 0, 2});
    tool->getMassProperties()->setMass(1e-14);
    const Quat aboutY(Vec3::Z_AXIS(), Vec3::Y_AXIS());
    zan::ref_ptr<zan::LockJoint> lock = new zan::LockJoint(
        tool.get(), new zan::Frame(AffineMatrix4x4(aboutY, {-0.05, 0, 0})), last,
        new zan::Frame(AffineMatrix4x4(aboutY, {0.1, 0, 0})));
    lock->setCompliance(1e-9);
    sim->add(lock.get());
    sim->stepForward();
    EXPECT_EQ(solverOf(*sim, *last), ITERATIVE);
    EXPECT_EQ(solverOf(*sim, *tool), ITERATIVE);
    zanTest::step(*sim, 60);
    for (const auto& body : sim->getRigidBodies()) EXPECT_TRUE(body->getPosition().isFinite());
    EXPECT_GT(std::abs(hinges.front()->getAngle()), 0.5) << "the chain falls about its first hinge";
}

TEST(SolverChoice, ALightBobOnALongArmKeepsItsPeriodWhereTheDirectSolverRuns) {
    for (double step : {1.0 / 60, 1e-3}) {
        auto sim = zanTest::simulation();
        sim->setTimeStep(step);
        Bob b = bob(*sim, 0.5);
        EXPECT_NEAR(periodOf(*sim, *b.hinge) / bobPeriod(0.5) - 1, 0, 1e-2) << step;
    }
}

// One step moves every body once, whichever solver takes its island: a
// free body falls by the integrator's formula beside a bob and a chain.
TEST(SolverChoice, IslandsOfBothSolversStepTogether) {
    auto sim = zanTest::simulation();
    Bob b = bob(*sim, 0.5);
    chain(*sim, 60, {5, 0, 2});
    auto free = zanTest::box(*sim, {0.1, 0.1, 0.1}, {-5, 0, 10});
    const int n = 60;
    zanTest::step(*sim, n);
    const double h = sim->getTimeStep();
    EXPECT_NEAR(free->getPosition().z(), 10 - g * h * h * n * (n + 1) / 2, 1e-12);
    EXPECT_NEAR((b.body->getPosition() - Vec3(0, 0, 2)).length(), 1, 1e-4);
    for (const auto& body : sim->getRigidBodies()) EXPECT_TRUE(body->getPosition().isFinite());
    // The bob swings as it would alone.
    auto alone = zanTest::simulation();
    Bob single = bob(*alone, 0.5);
    zanTest::step(*alone, n);
    EXPECT_NEAR(single.hinge->getAngle(), b.hinge->getAngle(), 1e-12);
}

// A kinematic platform moving at 0.3 m/s carries a bob, solved directly,
// and a long chain, solved iteratively: it joins neither island to the
// other, moves once a step in both passes, and the bob swings on it as it
// does with the platform alone.
TEST(SolverChoice, AMovingKinematicBodyJoinsNoIslands) {
    auto scene = [](bool withChain) {
        auto sim = zanTest::simulation();
        auto platform = zanTest::box(*sim, {0.5, 0.5, 0.05}, {0, 0, 2}, zan::RigidBody::KINEMATICS);
        platform->setVelocity({0.3, 0, 0});
        const Quat aboutY(Vec3::Z_AXIS(), Vec3::Y_AXIS());
        auto ball = zanTest::box(*sim, {0.01, 0.01, 0.01}, {0, 0, 1});
        sim->add(new zan::Hinge(ball.get(), new zan::Frame(AffineMatrix4x4(aboutY, {0, 0, 1})), platform.get(),
                                new zan::Frame(AffineMatrix4x4(aboutY, {0, 0, 0}))));
        if (withChain) {
            auto hinges = chain(*sim, 60, {0.4, 0, 2});
            zan::RigidBody* first = hinges.front()->getBodyAt(0);
            sim->add(new zan::Hinge(first, new zan::Frame(AffineMatrix4x4(aboutY, {-0.1, 0, 0})), platform.get(),
                                    new zan::Frame(AffineMatrix4x4(aboutY, {0.4, 0, 0}))));
        }
        ball->setVelocity({0, 0, 0});
        ball->setAngularVelocity({0, 0.5, 0});
        return std::make_tuple(sim, platform, ball);
    };
    auto [alone, platformAlone, ballAlone] = scene(false);
    auto [both, platform, ball] = scene(true);
    const int n = 60;
    zanTest::stepInTurn(*alone, *both, n);
    EXPECT_EQ(solverOf(*both, *ball), DIRECT);
    zan::RigidBody* link = both->getConstraints().back()->getBodyAt(0);
    EXPECT_EQ(solverOf(*both, *link), ITERATIVE);
    EXPECT_NEAR(platform->getPosition().x(), 0.3 * n * both->getTimeStep(), 1e-12);
    EXPECT_EQ(zanTest::bodyStates({ball, platform}), zanTest::bodyStates({ballAlone, platformAlone}));
}

// The solver of a body's island in each step, taken once the step's
// contacts are made.
struct SolverLog : zanSDK::StepEventListener {
    const zan::RigidBody& body;
    std::vector<DynamicsSystem::Solver> solvers;

    explicit SolverLog(const zan::RigidBody& b) : zanSDK::StepEventListener(PRE_STEP), body(b) {}
    void pre(const zan::TimeStamp&) override { solvers.push_back(solverOf(*getSimulation(), body)); }
};

// A stack of five boxes let go 5 cm above the ground: contacts alone hold
// it, so it is solved iteratively while it moves (it lands and rocks),
// directly once it stands, and then stands still, a stack still.
TEST(SolverChoice, AStackHeldByContactsIsSolvedDirectlyOnceItStandsStill) {
    auto sim = zanTest::simulation();
    zanTest::box(*sim, {2, 2, 0.1}, {0, 0, -0.1}, zan::RigidBody::KINEMATICS);
    std::vector<zan::ref_ptr<zan::RigidBody>> stack;
    for (int i = 0; i < 5; ++i) stack.push_back(zanTest::box(*sim, {0.1, 0.1, 0.1}, {0, 0, 0.15 + 0.2 * i}));
    zan::ref_ptr<SolverLog> log = new SolverLog(*stack.back());
    sim->add(log.get());
    bool landedMoving = false;
    for (int i = 0; i < 600; ++i) {
        sim->stepForward();
        const bool touching = stack.front()->getPosition().z() < 0.1 + 1e-3;
        const bool moving = stack.back()->getVelocity().length() > 2 * zan::Internal::SolverIslands::STILL_SPEED;
        if (touching && moving) {
            landedMoving = true;
            EXPECT_EQ(log->solvers.back(), ITERATIVE) << "at step " << i;
        }
    }
    EXPECT_TRUE(landedMoving) << "the stack lands moving";
    EXPECT_EQ(log->solvers.back(), DIRECT) << "it stands within ten seconds";
    zanTest::step(*sim, 120);
    for (const auto& box : stack) EXPECT_LT(box->getVelocity().length(), 1e-3);
    EXPECT_EQ(log->solvers.back(), DIRECT);
    for (std::size_t i = 1; i < stack.size(); ++i) {
        const Vec3 offset = stack[i]->getPosition() - stack[i - 1]->getPosition();
        EXPECT_LT(std::hypot(offset.x(), offset.y()), 0.02) << "box " << i << " still on the one below";
    }
}

// A box let go 5 cm above the ground is no stack: the iterative solver,
// which takes it all along, lands it and holds it as still as the direct
// one holds a stack.
TEST(SolverChoice, ABoxAloneOnTheGroundIsSolvedIterativelyAndStandsStill) {
    auto sim = zanTest::simulation();
    zanTest::box(*sim, {2, 2, 0.1}, {0, 0, -0.1}, zan::RigidBody::KINEMATICS);
    auto box = zanTest::box(*sim, {0.1, 0.1, 0.1}, {0, 0, 0.15});
    zan::ref_ptr<SolverLog> log = new SolverLog(*box);
    sim->add(log.get());
    zanTest::step(*sim, 720);
    for (std::size_t i = 0; i < log->solvers.size(); ++i) ASSERT_EQ(log->solvers[i], ITERATIVE) << "at step " << i;
    EXPECT_LT(box->getVelocity().length(), 1e-3);
    EXPECT_LT(box->getAngularVelocity().length(), 1e-3);
    EXPECT_NEAR(box->getPosition().z(), 0.1, 1e-3);
    EXPECT_LT(std::hypot(box->getPosition().x(), box->getPosition().y()), 1e-3) << "it does not creep";
}

// The step takes the contacts of its collision detection from their list,
// once each, and walks the joints of only the bodies that have others: a
// stack of boxes standing on a still kinematic ground beside a chain of
// hinged links lying on it is split as by every body's joints, and a
// contact counts its three rows once (ten boxes have 120 rows, within the
// bound of 128 for contacts alone, eleven 132; eight links 40 rows of
// hinges and 96 of contacts, within 256, 25 links 420).
struct ListedContactsCase {
    const char* name;
    int boxes;
    int links;
    DynamicsSystem::Solver stackSolver;
    DynamicsSystem::Solver chainSolver;
};

class ListedContacts : public testing::TestWithParam<ListedContactsCase> {};

TEST_P(ListedContacts, SplitTheBodiesAsTheirJointsDo) {
    const ListedContactsCase& c = GetParam();
    auto sim = zanTest::simulation();
    zanTest::box(*sim, {4, 4, 0.1}, {0, 0, -0.1}, zan::RigidBody::KINEMATICS);
    std::vector<zan::ref_ptr<zan::RigidBody>> stack;
    for (int i = 0; i < c.boxes; ++i) stack.push_back(zanTest::box(*sim, {0.1, 0.1, 0.1}, {0, 0, 0.1 + 0.2 * i}));
    auto hinges = chain(*sim, c.links, {-2, 1, 0.02});
    // Makes the hinges' joints; the stack stands still.
    sim->stepForward();
    zan::Internal::ContactGenerator contacts(*sim);
    contacts.collide();
    zan::Internal::SolverIslands listed;
    listed.build(sim->getRigidBodies(), sim->getConstraints(), &contacts.joints());
    zan::Internal::SolverIslands walked;
    walked.build(sim->getRigidBodies(), sim->getConstraints());
    for (const auto& body : sim->getRigidBodies())
        EXPECT_EQ(listed.solverOf(*body), walked.solverOf(*body))
            << "body at x " << body->getPosition().x() << ", z " << body->getPosition().z();
    EXPECT_EQ(listed.solverOf(*stack.back()), c.stackSolver);
    EXPECT_EQ(listed.solverOf(*hinges.back()->getBodyAt(0)), c.chainSolver);
    contacts.clear();
}

INSTANTIATE_TEST_SUITE_P(
    ZanEngine, ListedContacts,
    testing::Values(ListedContactsCase{"TenBoxesAndEightLinksDirectly", 10, 8, DIRECT, DIRECT},
                    ListedContactsCase{"ElevenBoxesIteratively", 11, 8, ITERATIVE, DIRECT},
                    ListedContactsCase{"TwentyFiveLinksIteratively", 10, 25, DIRECT, ITERATIVE}),
    [](const auto& info) { return std::string(info.param.name); });

// Bodies joined by a constraint never touch: a box whose end overlaps the
// kinematic box it is hinged to is not pushed in the first step.
TEST(SolverChoice, JoinedBodiesDoNotTouchInTheFirstStep) {
    auto sim = zanTest::simulation();
    auto pivot = zanTest::box(*sim, {0.05, 0.05, 0.05}, {0, 0, 2}, zan::RigidBody::KINEMATICS);
    auto bar = zanTest::box(*sim, {0.02, 0.02, 0.5}, {0, 0, 1.5});
    zan::ref_ptr<zan::Hinge> hinge =
        new zan::Hinge(bar.get(), new zan::Frame(AffineMatrix4x4(Quat(Vec3::Z_AXIS(), Vec3::Y_AXIS()), {0, 0, 0.5})),
                       pivot.get(), new zan::Frame(AffineMatrix4x4::rotate(Quat(Vec3::Z_AXIS(), Vec3::Y_AXIS()))));
    sim->add(hinge.get());
    sim->stepForward();
    // The hinge yields by its compliance only.
    EXPECT_LT(bar->getVelocity().length(), 1e-6);
    EXPECT_LT(bar->getAngularVelocity().length(), 1e-6);
}

} // namespace
