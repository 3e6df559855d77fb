// A step survives what would end the process or spoil the scene: ODE's
// failed checks are thrown and logged instead of aborting, a step in which
// ODE fails reports it and puts back the bodies it spoiled, and a body whose
// state runs away is put back at rest, listed and logged, while the others
// go on.

#include "Scene.h"
#include "internal/Ode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using zan::Vec3;

TEST(StepSurvival, AFailedOdeCheckIsThrownInsteadOfEndingTheProcess) {
    zan::Internal::ensureOde();
    dWorldID world = dWorldCreate();
    dBodyID body = dBodyCreate(world);
    dJointID joint = dJointCreateHinge(world, nullptr);
    EXPECT_THROW(dJointAttach(joint, body, body), zan::Internal::OdeError);
    dJointDestroy(joint);
    dBodyDestroy(body);
    dWorldDestroy(world);
}

TEST(StepSurvival, AStepOdeCannotFinishIsReportedAndTheBodyPutBack) {
    auto sim = zanTest::simulation();
    auto ground = zanTest::box(*sim, Vec3(5, 5, 0.5), Vec3(0, 0, -0.5), zan::RigidBody::STATIC);
    auto spoiled = zanTest::box(*sim, Vec3(0.5, 0.5, 0.5), Vec3(0, 0, 3));
    auto other = zanTest::box(*sim, Vec3(0.5, 0.5, 0.5), Vec3(2, 0, 3));
    ASSERT_TRUE(sim->stepForward());
    const Vec3 before = spoiled->getPosition();
    // A turning speed no setter takes, given to ODE behind the engine's back.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    dBodySetAngularVel(spoiled->getOdeBody(), nan, 0, 0);
    EXPECT_FALSE(sim->stepForward());
    EXPECT_TRUE(spoiled->getPosition().isFinite());
    EXPECT_EQ(spoiled->getPosition(), before);
    EXPECT_EQ(spoiled->getAngularVelocity(), Vec3());
    // Then the scene steps on: both fall onto the ground.
    bool sound = true;
    for (int i = 0; i < 120; ++i) sound = sim->stepForward() && sound;
    EXPECT_TRUE(sound);
    EXPECT_NEAR(spoiled->getPosition().z(), 0.5, 0.02);
    EXPECT_NEAR(other->getPosition().z(), 0.5, 0.02);
}

TEST(StepSurvival, ABodyThatRunsAwayIsPutBackAtRestAndListed) {
    auto sim = zanTest::simulation();
    auto runaway = zanTest::box(*sim, Vec3(0.5, 0.5, 0.5), Vec3(0, 0, 3));
    auto other = zanTest::box(*sim, Vec3(0.5, 0.5, 0.5), Vec3(2, 0, 3));
    ASSERT_TRUE(sim->stepForward());
    const Vec3 before = runaway->getPosition();
    const Vec3 otherBefore = other->getPosition();
    // A push no body can take: its speed after the step is far beyond any a
    // scene reaches.
    dBodyAddForce(runaway->getOdeBody(), 1e300, 0, 0);
    EXPECT_FALSE(sim->stepForward());
    ASSERT_EQ(sim->getDivergedBodies().size(), 1u);
    EXPECT_EQ(sim->getDivergedBodies()[0], runaway);
    EXPECT_EQ(runaway->getPosition(), before);
    EXPECT_EQ(runaway->getVelocity(), Vec3());
    EXPECT_LT(other->getPosition().z(), otherBefore.z());
    // The next step is sound again and lists nothing.
    EXPECT_TRUE(sim->stepForward());
    EXPECT_TRUE(sim->getDivergedBodies().empty());
    EXPECT_LT(runaway->getPosition().z(), before.z());
}

} // namespace
