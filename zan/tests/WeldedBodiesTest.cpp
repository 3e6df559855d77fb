// Bodies that rigid locks and merged bodies hold together move as one rigid
// body: a chain of them hangs from its support without giving at any
// length, their masses swing as one body's, an elastic lock stays a spring,
// and each body still reads its own pose and velocity. Disabling or
// removing what holds them, switching a member's motion control, giving a
// member a velocity or a place, and taking a member out all act on the
// bodies as the user would expect of one body.

#include "Scene.h"
#include "zan/Hinge.h"
#include "zan/LockJoint.h"
#include "zan/MergedBody.h"
#include "zanCollide/Sphere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

// Named, so that nothing here meets the helpers of the tests compiled in
// one unit with it.
namespace WeldedBodiesTest {

using zan::AffineMatrix4x4;
using zan::Quat;
using zan::Vec3;
using zanTest::box;

const Quat aboutY(Vec3::Z_AXIS(), Vec3::Y_AXIS());
const double g = 9.80665;

// Holds `a` where it is against `b`, or against the world when `b` is null.
zan::ref_ptr<zan::LockJoint> lock(zanSDK::Simulation& sim, zan::RigidBody* a, zan::RigidBody* b) {
    zan::ref_ptr<zan::LockJoint> joint = new zan::LockJoint(a, nullptr, b, nullptr);
    sim.add(joint.get());
    return joint;
}

// Where `body` is, seen from `reference`.
AffineMatrix4x4 relative(const zan::RigidBody& body, const zan::RigidBody& reference) {
    return body.getTransform() * reference.getTransform().inverse();
}

double distance(const AffineMatrix4x4& a, const AffineMatrix4x4& b) {
    double largest = 0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(a(r, c) - b(r, c)));
    return largest;
}

// How far the body is turned from where it started unturned.
double turned(const zan::RigidBody& body) {
    double angle = 0;
    Vec3 axis;
    body.getRotation().getRotate(angle, axis);
    return angle;
}

// Drop of a free fall from rest after n steps of semi-implicit Euler, at
// the default step of 1/60 s.
double fallen(int n) {
    return g * n * (n + 1) / 2 / 3600;
}

class RigidCantilever : public testing::TestWithParam<int> {};

TEST_P(RigidCantilever, HoldsLevelAtAnyLength) {
    // Cubes of 1 kg and 0.1 m, each locked to the one before, reaching out
    // level from one locked to the world.
    auto sim = zanTest::simulation();
    std::vector<zan::ref_ptr<zan::RigidBody>> links;
    for (int i = 0; i < GetParam(); ++i) {
        links.push_back(box(*sim, {0.05, 0.05, 0.05}, {0.1 * i, 0, 1}));
        lock(*sim, links.back().get(), i == 0 ? nullptr : links[i - 1].get());
    }
    zanTest::step(*sim, 60);
    for (int i = 0; i < GetParam(); ++i) {
        EXPECT_NEAR((links[i]->getPosition() - Vec3(0.1 * i, 0, 1)).length(), 0, 1e-12) << i;
        EXPECT_NEAR(links[i]->getVelocity().length(), 0, 1e-12) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, RigidCantilever, testing::Values(14, 30, 80));

struct HangingCase {
    const char* name;
    double compliance;  // 0: the engine's default rows
    double drop;        // after two seconds
};

class HangingLock : public testing::TestWithParam<HangingCase> {};

TEST_P(HangingLock, DropsByItsComplianceUnderTheWeight) {
    // A cube of 1 kg hanging from the world by a lock.
    const HangingCase& c = GetParam();
    auto sim = zanTest::simulation();
    auto cube = box(*sim, {0.05, 0.05, 0.05}, {0, 0, 1});
    auto joint = lock(*sim, cube.get(), nullptr);
    if (c.compliance > 0) joint->setCompliance(c.compliance);
    zanTest::step(*sim, 120);
    EXPECT_NEAR(1 - cube->getPosition().z(), c.drop, 0.02 * c.drop + 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HangingLock,
    testing::Values(HangingCase{"RigidRowsGiveNothing", 0, 0},
                    // A spring of stiffness 1 / compliance carries the weight.
                    HangingCase{"AnElasticLockStaysASpring", 1e-4, g * 1e-4}),
    [](const testing::TestParamInfo<HangingCase>& info) { return std::string(info.param.name); });

// A rod of 1 m hinged to the world at one end about y, let go 0.5 rad
// below level, a cube at its other end and a frame of negligible mass half
// a metre to the side.
struct Pendulum {
    zan::ref_ptr<zanSDK::Simulation> sim = zanTest::simulation();
    zan::ref_ptr<zan::RigidBody> rod;
    zan::ref_ptr<zan::Hinge> hinge;

    explicit Pendulum(const Quat& turn) {
        rod = body(turn, {0.5, 0, 0}, {0.5, 0.02, 0.02});
        hinge = new zan::Hinge(rod.get(), new zan::Frame(AffineMatrix4x4(aboutY, {-0.5, 0, 0})), nullptr,
                               new zan::Frame(AffineMatrix4x4(aboutY, {0, 0, 2})));
        sim->add(hinge.get());
    }
    zan::ref_ptr<zan::RigidBody> body(const Quat& turn, const Vec3& at, const Vec3& halfExtents) {
        return box(*sim, halfExtents, Vec3(0, 0, 2) + turn.rotate(at), zan::RigidBody::DYNAMICS, turn);
    }
};

struct WeldCase {
    const char* name;
    // Adds the cube and the frame to the rod, one way or another.
    std::function<void(Pendulum&, const Quat&)> add;
};

void addByLocks(Pendulum& p, const Quat& turn) {
    lock(*p.sim, p.body(turn, {1.05, 0, 0}, {0.05, 0.05, 0.05}).get(), p.rod.get());
    auto frame = p.body(turn, {0.5, 0.5, 0}, {0.01, 0.01, 0.01});
    frame->getMassProperties()->setMass(1e-14);
    lock(*p.sim, frame.get(), p.rod.get());
}

void addByAMergedBody(Pendulum& p, const Quat& turn) {
    auto cube = p.body(turn, {1.05, 0, 0}, {0.05, 0.05, 0.05});
    auto frame = p.body(turn, {0.5, 0.5, 0}, {0.01, 0.01, 0.01});
    frame->getMassProperties()->setMass(1e-14);
    zan::ref_ptr<zan::MergedBody> merged = new zan::MergedBody();
    merged->add(new zan::MergedBody::EmptyEdgeInteraction(p.rod.get(), cube.get()));
    merged->add(new zan::MergedBody::EmptyEdgeInteraction(p.rod.get(), frame.get()));
    p.sim->add(merged.get());
}

class WeldedPendulum : public testing::TestWithParam<WeldCase> {};

TEST_P(WeldedPendulum, SwingsAsTheRodWithTheCubeAmongItsOwnGeometries) {
    // The peer is one body holding the rod's box and the cube's, its mass
    // generated from both.
    const Quat turn(0.5, Vec3::Y_AXIS());
    Pendulum welded(turn);
    GetParam().add(welded, turn);
    Pendulum single(turn);
    single.rod->add(new zanCollide::Geometry(new zanCollide::Box(Vec3(0.05, 0.05, 0.05)),
                                             AffineMatrix4x4::translate({0.55, 0, 0})));
    const std::vector<zan::ref_ptr<zan::RigidBody>> members = welded.sim->getRigidBodies();
    std::vector<AffineMatrix4x4> offsets;
    for (const auto& member : members) offsets.push_back(relative(*member, *welded.rod));
    double most = single.hinge->getAngle();
    for (int i = 0; i < 120; ++i) {
        welded.sim->stepForward();
        single.sim->stepForward();
        ASSERT_NEAR(welded.hinge->getAngle(), single.hinge->getAngle(), 1e-9) << i;
        most = std::max(most, single.hinge->getAngle());
    }
    // Let go 0.5 rad below level, it swings down past the vertical.
    EXPECT_GT(most, 2.5) << "it swings";
    for (std::size_t i = 0; i < members.size(); ++i)
        EXPECT_LT(distance(relative(*members[i], *welded.rod), offsets[i]), 1e-12) << i;
}

INSTANTIATE_TEST_SUITE_P(Holds, WeldedPendulum,
                         testing::Values(WeldCase{"ByRigidLocks", addByLocks},
                                         WeldCase{"ByAMergedBody", addByAMergedBody}),
                         [](const testing::TestParamInfo<WeldCase>& info) { return std::string(info.param.name); });

// A cube locked to the world and a second cube locked below it.
struct TwoCubes {
    zan::ref_ptr<zanSDK::Simulation> sim = zanTest::simulation();
    zan::ref_ptr<zan::RigidBody> top = box(*sim, {0.05, 0.05, 0.05}, {0, 0, 1});
    zan::ref_ptr<zan::RigidBody> bottom = box(*sim, {0.05, 0.05, 0.05}, {0, 0, 0.9});
    zan::ref_ptr<zan::LockJoint> held = lock(*sim, top.get(), nullptr);
    zan::ref_ptr<zan::LockJoint> between = lock(*sim, bottom.get(), top.get());
};

struct LetGoCase {
    const char* name;
    std::function<void(TwoCubes&)> letGo;
    std::function<void(TwoCubes&)> holdAgain;
};

class LockLetsGo : public testing::TestWithParam<LetGoCase> {};

TEST_P(LockLetsGo, TheLowerCubeFallsFreelyAndIsHeldAgainWhereItIs) {
    TwoCubes s;
    zanTest::step(*s.sim, 10);
    EXPECT_NEAR(s.bottom->getPosition().z(), 0.9, 1e-12);
    GetParam().letGo(s);
    zanTest::step(*s.sim, 20);
    EXPECT_NEAR(s.bottom->getPosition().z(), 0.9 - fallen(20), 1e-9);
    EXPECT_NEAR(s.top->getPosition().z(), 1, 1e-12);
    GetParam().holdAgain(s);
    const double there = s.bottom->getPosition().z();
    zanTest::step(*s.sim, 20);
    EXPECT_NEAR(s.bottom->getPosition().z(), there, 1e-12);
    EXPECT_NEAR(s.bottom->getVelocity().length(), 0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LockLetsGo,
    testing::Values(LetGoCase{"Disabled", [](TwoCubes& s) { s.between->setEnable(false); },
                              [](TwoCubes& s) { s.between->setEnable(true); }},
                    LetGoCase{"Removed", [](TwoCubes& s) { s.sim->remove(s.between.get()); },
                              [](TwoCubes& s) { s.sim->add(s.between.get()); }},
                    LetGoCase{"MadeElasticAndReleased",
                              [](TwoCubes& s) { s.between->setForceRange(zan::RangeReal(0, 0)); },
                              [](TwoCubes& s) { s.between->setForceRange(zan::RangeReal()); }}),
    [](const testing::TestParamInfo<LetGoCase>& info) { return std::string(info.param.name); });

TEST(WeldedBodies, AKinematicMemberCarriesTheWeldAsItMoves) {
    auto sim = zanTest::simulation();
    auto carrier = box(*sim, {0.1, 0.1, 0.1}, {0, 0, 1}, zan::RigidBody::KINEMATICS);
    auto load = box(*sim, {0.05, 0.05, 0.05}, {0.3, 0, 1});
    lock(*sim, load.get(), carrier.get());
    const AffineMatrix4x4 offset = relative(*load, *carrier);
    carrier->setVelocity({1, 0, 0});
    carrier->setAngularVelocity({0, 0, 0.5});
    zanTest::step(*sim, 60);
    EXPECT_NEAR((carrier->getPosition() - Vec3(1, 0, 1)).length(), 0, 1e-9);
    EXPECT_NEAR(turned(*carrier), 0.5, 1e-9);
    EXPECT_LT(distance(relative(*load, *carrier), offset), 1e-12);
    // The load's centre moves with the carrier's turn about the carrier's.
    const Vec3 arm = load->getCmPosition() - carrier->getCmPosition();
    EXPECT_NEAR((load->getVelocity() - (Vec3(1, 0, 0) + (Vec3(0, 0, 0.5) ^ arm))).length(), 0, 1e-9);
}

TEST(WeldedBodies, AMemberMadeStaticStopsTheWeldWhereItIs) {
    auto sim = zanTest::simulation();
    auto a = box(*sim, {0.05, 0.05, 0.05}, {0, 0, 5});
    auto b = box(*sim, {0.05, 0.05, 0.05}, {0.1, 0, 5});
    lock(*sim, b.get(), a.get());
    zanTest::step(*sim, 30);
    EXPECT_NEAR(b->getPosition().z(), 5 - fallen(30), 1e-9);
    b->setMotionControl(zan::RigidBody::STATIC);
    const Vec3 there = a->getPosition();
    zanTest::step(*sim, 30);
    EXPECT_NEAR((a->getPosition() - there).length(), 0, 1e-12);
    EXPECT_NEAR(a->getVelocity().length(), 0, 1e-12);
    b->setMotionControl(zan::RigidBody::DYNAMICS);
    zanTest::step(*sim, 30);
    EXPECT_NEAR(a->getPosition().z(), there.z() - fallen(30), 1e-9) << "they fall again, from rest";
    EXPECT_NEAR(b->getPosition().z() - a->getPosition().z(), 0, 1e-12);
}

// Two cubes of 1 kg 0.3 m apart along x, locked together, without gravity.
struct FreePair {
    zan::ref_ptr<zanSDK::Simulation> sim = zanTest::simulation();
    zan::ref_ptr<zan::RigidBody> a = box(*sim, {0.05, 0.05, 0.05}, {0, 0, 1});
    zan::ref_ptr<zan::RigidBody> b = box(*sim, {0.05, 0.05, 0.05}, {0.3, 0, 1});
    FreePair() {
        sim->setUniformGravity(Vec3());
        lock(*sim, b.get(), a.get());
        zanTest::step(*sim, 2);
    }
};

struct MoveCase {
    const char* name;
    std::function<void(zan::RigidBody&)> moveB;
    // Where a and b are a second later, and how fast a moves.
    Vec3 a, b, aVelocity;
};

class MovedMember : public testing::TestWithParam<MoveCase> {};

TEST_P(MovedMember, TakesTheWholeWeldAlong) {
    const MoveCase& c = GetParam();
    FreePair p;
    c.moveB(*p.b);
    zanTest::step(*p.sim, 60);
    EXPECT_NEAR((p.a->getPosition() - c.a).length(), 0, 1e-9);
    EXPECT_NEAR((p.b->getPosition() - c.b).length(), 0, 1e-9);
    EXPECT_NEAR((p.a->getVelocity() - c.aVelocity).length(), 0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MovedMember,
    testing::Values(MoveCase{"GivenAVelocity", [](zan::RigidBody& b) { b.setVelocity({0, 1, 0}); }, {0, 1, 1},
                             {0.3, 1, 1}, {0, 1, 0}},
                    MoveCase{"PutElsewhere", [](zan::RigidBody& b) { b.setPosition({1.3, 0, 2}); }, {1, 0, 2},
                             {1.3, 0, 2}, {0, 0, 0}}),
    [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST(WeldedBodies, AnAngularVelocityGivenToAMemberTurnsTheWeldAboutThatMember) {
    // Turning about b's centre, the pair's centre, midway, moves off at
    // w x (centre - b) and the pair turns about it.
    FreePair p;
    const Vec3 w(0, 0, 2);
    p.b->setAngularVelocity(w);
    zanTest::step(*p.sim, 60);
    const Vec3 centre = (p.a->getCmPosition() + p.b->getCmPosition()) / 2;
    EXPECT_NEAR((centre - (Vec3(0.15, 0, 1) + (w ^ Vec3(-0.15, 0, 0)))).length(), 0, 1e-9);
    EXPECT_NEAR((p.a->getAngularVelocity() - w).length(), 0, 1e-9);
    EXPECT_NEAR((p.b->getCmPosition() - p.a->getCmPosition()).length(), 0.3, 1e-12);
    EXPECT_NEAR(turned(*p.b), 2, 1e-9);
}

TEST(WeldedBodies, WhatIsLeftOfAWeldFallsAsOneWhenTheHeldMemberIsTakenOut) {
    TwoCubes s;
    auto third = box(*s.sim, {0.05, 0.05, 0.05}, {0.1, 0, 0.9});
    lock(*s.sim, third.get(), s.bottom.get());
    zanTest::step(*s.sim, 10);
    s.sim->remove(s.top.get());
    zanTest::step(*s.sim, 20);
    for (const zan::RigidBody* body : {s.bottom.get(), third.get()})
        EXPECT_NEAR(body->getPosition().z(), 0.9 - fallen(20), 1e-9);
    EXPECT_NEAR(third->getPosition().x() - s.bottom->getPosition().x(), 0.1, 1e-12);
}

TEST(WeldedBodies, AWeldRestsOnTheGroundOnItsMembersGeometries) {
    // Two balls of radius 0.1 locked 0.5 m apart, dropped level.
    auto sim = zanTest::simulation();
    box(*sim, {2, 2, 0.5}, {0, 0, -0.5}, zan::RigidBody::STATIC);
    std::vector<zan::ref_ptr<zan::RigidBody>> balls;
    for (double x : {0.0, 0.5}) {
        balls.push_back(new zan::RigidBody());
        balls.back()->add(new zanCollide::Geometry(new zanCollide::Sphere(0.1)));
        balls.back()->setPosition({x, 0, 0.5});
        sim->add(balls.back().get());
    }
    lock(*sim, balls[1].get(), balls[0].get());
    zanTest::step(*sim, 120);
    for (const auto& ball : balls) {
        EXPECT_NEAR(ball->getPosition().z(), 0.1, 5e-3);
        EXPECT_NEAR(ball->getVelocity().length(), 0, 1e-3);
    }
}

} // namespace WeldedBodiesTest
