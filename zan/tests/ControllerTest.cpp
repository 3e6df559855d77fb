// The controllers of one degree of freedom acting in the simulation.

#include "Scene.h"
#include "zan/CylindricalJoint.h"
#include "zan/Hinge.h"
#include "zan/Prismatic.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace zan;

const double g = 9.80665;

// A box on a vertical slider to the world.
struct Slider {
    ref_ptr<zanSDK::Simulation> sim = zanTest::simulation();
    ref_ptr<RigidBody> body = zanTest::box(*sim, {0.1, 0.1, 0.1}, {0, 0, 0});
    ref_ptr<Prismatic> joint = new Prismatic(body.get(), nullptr, nullptr, nullptr);
    Slider() { sim->add(joint.get()); }
};

TEST(Controller, PrismaticRangeStopsItsMotorAtTheUpperEnd) {
    Slider s;
    s.joint->getMotor1D()->setEnable(true);
    s.joint->getMotor1D()->setSpeed(1);
    s.joint->getMotor1D()->setForceRange(-100, 100);
    s.joint->getRange1D()->setEnable(true);
    s.joint->getRange1D()->setRange(-0.2, 0.3);
    zanTest::step(*s.sim, 120);
    EXPECT_NEAR(s.joint->getAngle(), 0.3, 1e-3);
}

// A range no position meets makes ODE fail inside a job of its step: each
// such step is reported, leaves the body where it was, and gives back what
// ODE had taken for it (the sanitizer build counts leaks); once the range
// goes, the body slides again.
TEST(Controller, AStepThatODEFailsIsReportedAndTheNextOnesRun) {
    Slider s;
    s.joint->getRange1D()->setEnable(true);
    s.joint->getRange1D()->setRange(-Infinity, -Infinity);
    const Vec3 start = s.body->getPosition();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(s.sim->stepForward());
        EXPECT_EQ(s.body->getPosition(), start);
    }
    EXPECT_NEAR(s.sim->getTimeStamp(), 3 * s.sim->getTimeStep(), 1e-12);
    s.joint->getRange1D()->setEnable(false);
    EXPECT_TRUE(s.sim->stepForward());
    EXPECT_LT(s.body->getPosition()[2], start[2]);
}

TEST(Controller, MotorTooWeakForTheLoadGivesWay) {
    Slider s;
    s.joint->getMotor1D()->setEnable(true);
    double mass = s.body->getMassProperties()->getMass();
    s.joint->getMotor1D()->setForceRange(-0.5 * mass * g, 0.5 * mass * g);
    zanTest::step(*s.sim, 60);
    // Half the weight is held: the body falls at half of g.
    EXPECT_NEAR(s.body->getVelocity().z(), -0.5 * g, 1e-6);
}

TEST(Controller, TorqueMotorAppliesExactlyItsForce) {
    Slider s;
    s.sim->setUniformGravity({0, 0, 0});
    s.joint->getMotor1D()->setEnable(true);
    s.joint->getMotor1D()->setForceRange(4, 4);
    zanTest::step(*s.sim, 60);
    EXPECT_NEAR(s.body->getVelocity().z(), 4 / s.body->getMassProperties()->getMass(), 1e-9);
    EXPECT_NEAR(s.joint->getMotor1D()->getCurrentForce(), 4, 1e-9);
}

TEST(Controller, LockedAtZeroSpeedHoldsWhereASoftMotorWouldSink) {
    auto sink = [](bool locked) {
        Slider s;
        TargetSpeedController* motor = s.joint->getMotor1D();
        motor->setEnable(true);
        motor->setCompliance(1e-3);
        motor->setLockedAtZeroSpeed(locked);
        zanTest::step(*s.sim, 180);
        return -s.joint->getAngle();
    };
    double mass = 8 * 0.001 * 1000;
    // The soft damper sinks at compliance times weight; the spring stops there.
    EXPECT_NEAR(sink(false), 3 * 1e-3 * mass * g, 2e-3);
    EXPECT_NEAR(sink(true), 1e-3 * mass * g, 2e-3);
}

TEST(Controller, CylindricalJointTurnsAndSlidesIndependently) {
    auto sim = zanTest::simulation();
    sim->setUniformGravity({0, 0, 0});
    auto body = zanTest::box(*sim, {0.2, 0.1, 0.1}, {0, 0, 0});
    ref_ptr<CylindricalJoint> joint = new CylindricalJoint(body.get(), nullptr, nullptr, nullptr);
    sim->add(joint.get());
    joint->getMotor1D(Constraint2DOF::SECOND)->setEnable(true);
    joint->getMotor1D(Constraint2DOF::SECOND)->setSpeed(2);
    joint->getMotor1D(Constraint2DOF::FIRST)->setEnable(true);
    joint->getMotor1D(Constraint2DOF::FIRST)->setSpeed(-0.5);
    // A motor of unbounded force and a range make contradictory rigid rows;
    // bounded, the motor yields to the range.
    joint->getMotor1D(Constraint2DOF::FIRST)->setForceRange(-100, 100);
    joint->getRange1D(Constraint2DOF::FIRST)->setEnable(true);
    joint->getRange1D(Constraint2DOF::FIRST)->setRange(-0.2, 1);
    zanTest::step(*sim, 60);
    EXPECT_NEAR(joint->getAngle(Constraint2DOF::SECOND), 2, 1e-6);
    EXPECT_NEAR(joint->getAngle(Constraint2DOF::FIRST), -0.2, 1e-3);
}

// A horizontal pendulum held only by the friction of its hinge.
double pendulumDrop(const RangeReal& staticRange) {
    auto sim = zanTest::simulation();
    auto body = zanTest::box(*sim, {0.2, 0.05, 0.05}, {0.2, 0, 0});
    ref_ptr<Hinge> hinge = new Hinge(
        body.get(), new Frame(AffineMatrix4x4(Quat(Vec3::Z_AXIS(), Vec3::Y_AXIS()), Vec3(-0.2, 0, 0))), nullptr, nullptr);
    sim->add(hinge.get());
    hinge->getFrictionController()->setEnable(true);
    hinge->getFrictionController()->setMinimumStaticFrictionForceRange(staticRange);
    zanTest::step(*sim, 60);
    return std::abs(hinge->getAngle());
}

TEST(Controller, JointFrictionHoldsOnlyWhatItsRangeAllows) {
    // The pendulum's weight (4 kg at 0.2 m) pulls with about 7.8 N m.
    EXPECT_LT(pendulumDrop(RangeReal(-10, 10)), 1e-3);
    EXPECT_GT(pendulumDrop(RangeReal(-2, 2)), 0.5);
}

TEST(Controller, DisabledControllerActsNoMore) {
    Slider s;
    s.joint->getLock1D()->setEnable(true);
    zanTest::step(*s.sim, 30);
    EXPECT_NEAR(s.joint->getAngle(), 0, 1e-6);
    s.joint->getLock1D()->setEnable(false);
    zanTest::step(*s.sim, 30);
    EXPECT_LT(s.joint->getAngle(), -1);
}

} // namespace
