// A suction cup holds what it touches while the pump is on and the lip
// seals, and lets go when the pump goes off.

#include "Scene.h"
#include "zanModel/SuctionGripper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using namespace zanModel;
using zan::ref_ptr;
using zan::Vec3;

// A box of height 0.2 on the ground, and a kinematic cup body above it
// whose downward lip (resting height 0.05) touches the box's top.
struct CupOverBox {
    ref_ptr<zanSDK::Simulation> sim = zanTest::simulation();
    ref_ptr<zan::RigidBody> ground = zanTest::box(*sim, {2, 2, 0.5}, {0, 0, -0.5}, zan::RigidBody::STATIC);
    ref_ptr<zan::RigidBody> box = zanTest::box(*sim, {0.1, 0.1, 0.1}, {0, 0, 0.1});
    ref_ptr<zan::RigidBody> cupBody = new zan::RigidBody("cup");
    ref_ptr<SuctionCup> cup;
    ref_ptr<SuctionGripper> gripper = new SuctionGripper(cupBody.get());

    explicit CupOverBox(double lipHeight = 0.2, const Vec3& lipNormal = Vec3(0, 0, -1))
        : cup(new SuctionCup(cupBody.get(), 0.03, 0.05, 8, lipNormal, 0.01)) {
        cupBody->setPosition(Vec3(0, 0, lipHeight + 0.05));
        cupBody->setMotionControl(zan::RigidBody::KINEMATICS);
        sim->add(cupBody.get());
        gripper->addSuctionCup(cup.get());
        sim->add(gripper.get());
        zanTest::step(*sim, 30);
    }
    void pump(bool on) { gripper->getVacuumSystem()->setEnablePump(on); }
    // Lifts the cup at `speed`, reached over a quarter second as an arm
    // accelerates (a jump to it in one step would tear the box off), and
    // stops it; returns the height gained.
    double lift(double speed, int steps) {
        double height = 0;
        for (int i = 1; i <= steps; ++i) {
            cupBody->setVelocity(Vec3(0, 0, speed * std::min(1.0, i / 15.0)));
            height += cupBody->getVelocity().z() * sim->getTimeStep();
            zanTest::step(*sim, 1);
        }
        cupBody->setVelocity(Vec3());
        return height;
    }
};

TEST(SuctionGripper, CupLiftsABoxWithThePumpOnAndDropsItWithThePumpOff) {
    CupOverBox s;
    s.pump(true);
    zanTest::step(*s.sim, 2);
    EXPECT_LT(s.cup->getCurrentLeakageArea(), SuctionCup::SEALED_LEAKAGE_AREA);
    EXPECT_EQ(s.cup->getHeldBody(), s.box.get());
    double height = s.lift(0.5, 60);
    EXPECT_NEAR(s.box->getPosition().z(), 0.1 + height, 0.02);
    zanTest::step(*s.sim, 30);
    EXPECT_NEAR(s.box->getPosition().z(), 0.1 + height, 0.02);
    s.pump(false);
    zanTest::step(*s.sim, 60);
    EXPECT_EQ(s.cup->getHeldBody(), nullptr);
    EXPECT_NEAR(s.box->getPosition().z(), 0.1, 0.01);
}

TEST(SuctionGripper, CupWithThePumpOffLeavesTheBoxWhereItIs) {
    CupOverBox s;
    EXPECT_LT(s.cup->getCurrentLeakageArea(), SuctionCup::SEALED_LEAKAGE_AREA);
    s.lift(0.5, 60);
    EXPECT_EQ(s.cup->getHeldBody(), nullptr);
    EXPECT_NEAR(s.box->getPosition().z(), 0.1, 0.01);
}

TEST(SuctionGripper, CupAboveTheBoxLeaksAndHoldsNothing) {
    CupOverBox s(0.205);
    s.pump(true);
    zanTest::step(*s.sim, 2);
    // Each of the eight lip points stands 5 mm off the box.
    EXPECT_NEAR(s.cup->getCurrentLeakageArea(), 2 * M_PI * 0.03 * 0.005, 1e-6);
    EXPECT_EQ(s.cup->getHeldBody(), nullptr);
    // Far off, the whole lip is open.
    s.lift(0.5, 30);
    EXPECT_NEAR(s.cup->getCurrentLeakageArea(), 2 * M_PI * 0.03 * 0.01, 1e-9);
}

TEST(SuctionGripper, CupWithoutVacuumOrLipHoldsNothing) {
    CupOverBox s;
    s.gripper->setVacuumSystem(new VacuumSystem(0.0));
    s.pump(true);
    zanTest::step(*s.sim, 2);
    EXPECT_EQ(s.cup->getHeldBody(), nullptr);
    s.gripper->setVacuumSystem(nullptr);
    zanTest::step(*s.sim, 2);
    EXPECT_EQ(s.cup->getHeldBody(), nullptr);
    ref_ptr<SuctionCup> flat = new SuctionCup(s.cupBody.get(), 0.0, 0.05, 8, Vec3(0, 0, -1), 0.01);
    EXPECT_FALSE(flat->isValid());
    EXPECT_EQ(flat->getCurrentLeakageArea(), zan::Infinity);
}

// Only the lip normal's direction counts, also where its squared length
// would overflow or underflow.
TEST(SuctionGripper, CupHoldsWithALipNormalOfAnyLength) {
    for (const Vec3& normal : {Vec3(0, 0, -1e200), Vec3(0, 0, -1e-200), Vec3(1e-300, -1e-300, -1e300),
                               Vec3(0, 0, -std::numeric_limits<double>::max())}) {
        SCOPED_TRACE(normal.z());
        CupOverBox s(0.2, normal);
        EXPECT_TRUE(s.cup->isValid());
        s.pump(true);
        zanTest::step(*s.sim, 2);
        EXPECT_EQ(s.cup->getHeldBody(), s.box.get());
        double height = s.lift(0.5, 60);
        EXPECT_NEAR(s.box->getPosition().z(), 0.1 + height, 0.02);
    }
}

TEST(SuctionGripper, RemovingTheGripperLetsGo) {
    CupOverBox s;
    s.pump(true);
    zanTest::step(*s.sim, 2);
    ASSERT_EQ(s.cup->getHeldBody(), s.box.get());
    s.sim->remove(s.gripper.get());
    EXPECT_EQ(s.cup->getHeldBody(), nullptr);
    EXPECT_TRUE(s.sim->getConstraints().empty());
}

} // namespace
