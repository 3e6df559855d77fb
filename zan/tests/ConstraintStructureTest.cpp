// The rows, controllers and angles of each kind of constraint.

#include "zan/CylindricalJoint.h"
#include "zan/Hinge.h"
#include "zan/LockJoint.h"
#include "zan/Prismatic.h"
#include "zan/SlackHingeJoint.h"
#include "Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace zan;

// A joint to build on one body and the structure expected of it. In each entry of the table the
// rows and the angles add up to six, the degrees of freedom of a rigid body: a hinge has 3 + 2
// rows and one angle, a lock 3 + 3 rows and none.
struct ConstraintKind {
    const char* name;
    std::function<ref_ptr<Constraint>(RigidBody*)> make;
    // One number for each elementary constraint, in index order, so {3, 2} means two of them and
    // five rows in all.
    std::vector<std::size_t> rows;
    std::vector<Angle::Type> angles;
};

// The order within each list matters, since the test compares whole vectors: a cylindrical joint
// has its sliding angle first and its turning angle second.
std::vector<ConstraintKind> kinds() {
    return {
        {"hinge", [](RigidBody* b) { return new Hinge(b, nullptr, nullptr, nullptr); }, {3, 2}, {Angle::ROTATIONAL}},
        {"prismatic", [](RigidBody* b) { return new Prismatic(b, nullptr, nullptr, nullptr); }, {3, 2}, {Angle::TRANSLATIONAL}},
        {"cylindrical", [](RigidBody* b) { return new CylindricalJoint(b, nullptr, nullptr, nullptr); }, {2, 2},
         {Angle::TRANSLATIONAL, Angle::ROTATIONAL}},
        {"lock", [](RigidBody* b) { return new LockJoint(b, nullptr, nullptr, nullptr); }, {3, 3}, {}},
        {"slack hinge", [](RigidBody* b) { return new SlackHingeJoint(b, nullptr, nullptr, nullptr); }, {3, 2},
         {Angle::ROTATIONAL}},
    };
}

TEST(ConstraintStructure, EachKindHasItsRowsAnglesAndBuiltInControllers) {
    // One body serves every kind in turn. No simulation is involved, so this checks only what the
    // constructors set up.
    ref_ptr<RigidBody> body = new RigidBody();
    for (const ConstraintKind& k : kinds()) {
        auto c = k.make(body.get());
        std::vector<std::size_t> rows;
        for (std::size_t i = 0; i < c->getNumElementaryConstraints(); ++i)
            rows.push_back(c->getElementaryConstraint(i)->getNumRows());
        EXPECT_EQ(rows, k.rows) << k.name;
        std::vector<Angle::Type> angles;
        for (const AngleRef& a : c->getAttachmentPair()->getAngles()) angles.push_back(a->getType());
        EXPECT_EQ(angles, k.angles) << k.name;
        // Motor, range, lock and friction for every degree of freedom, off and unnamed.
        EXPECT_EQ(c->getNumSecondaryConstraints(), 4 * k.angles.size()) << k.name;
        for (std::size_t i = 0; i < c->getNumSecondaryConstraints(); ++i) {
            EXPECT_FALSE(c->getSecondaryConstraint(i)->getEnable()) << k.name;
            EXPECT_TRUE(c->getSecondaryConstraint(i)->getName().empty()) << k.name;
        }
        EXPECT_EQ(c->getBodyAt(0), body.get());
        // A null second body stands for the world, and the constraint reports it as null.
        EXPECT_EQ(c->getBodyAt(1), nullptr);
    }
}

TEST(ConstraintStructure, JointRowsRunAcrossTheElementaryConstraints) {
    ref_ptr<RigidBody> body = new RigidBody();
    ref_ptr<Hinge> hinge = new Hinge(body.get(), nullptr, nullptr, nullptr);
    hinge->setCompliance(1e-3, 4);
    // Rows of the joint are numbered straight through its elementary constraints. The first has
    // rows 0 to 2, so row 4 of the hinge is row 4 - 3 = 1 of the second.
    EXPECT_EQ(hinge->getElementaryConstraint(1)->getCompliance(1), 1e-3);
    hinge->setCompliance(7, 5);
    // Row 5 is one past the hinge's last. Setting it has no effect, and reading it gives 0 rather
    // than the 7 just passed.
    EXPECT_EQ(hinge->getCompliance(5), 0);
    // Given without a row, the range goes to all five rows of the joint.
    hinge->setForceRange(RangeReal(0, 0));
    for (std::size_t row = 0; row < 5; ++row) EXPECT_EQ(hinge->getForceRange(row), RangeReal(0, 0));
}

TEST(ConstraintStructure, BuiltInControllersAreSecondaryConstraintsFoundByTheirName) {
    ref_ptr<RigidBody> body = new RigidBody();
    ref_ptr<Hinge> hinge = new Hinge(body.get(), nullptr, nullptr, nullptr);
    hinge->getMotor1D()->setName("drive");
    EXPECT_EQ(hinge->getSecondaryConstraintGivenName("drive"), hinge->getMotor1D());
    // A controller needs the attachment pair it works between and the one angle of it that it
    // drives; a hinge has a single angle, at index 0.
    ConstraintAngleBasedData data(hinge->getAttachmentPair(), hinge->getAttachmentPair()->getAngles()[0].get());
    ref_ptr<TargetSpeedController> extra = new TargetSpeedController(data);
    EXPECT_TRUE(hinge->addSecondaryConstraint("boost", extra.get()));
    // What counts is the controller, not the name: one that is already listed is refused under a
    // new name too, and keeps the name it was first added with.
    EXPECT_FALSE(hinge->addSecondaryConstraint("again", extra.get()));
    EXPECT_EQ(extra->getName(), Name("boost"));
    EXPECT_EQ(hinge->getNumSecondaryConstraints(), 5u);
    // Added controllers follow the four built-in ones, which hold indices 0 to 3.
    EXPECT_EQ(hinge->getSecondaryConstraint(4), extra.get());
    EXPECT_TRUE(hinge->removeSecondaryConstraint(extra.get()));
    // Only added controllers can be taken out; the built-in motor stays part of its hinge.
    EXPECT_FALSE(hinge->removeSecondaryConstraint(hinge->getMotor1D()));
}

TEST(ConstraintStructure, AttachmentFramesSitInTheirBodies) {
    ref_ptr<RigidBody> body = new RigidBody();
    body->setPosition({1, 2, 3});
    ref_ptr<Frame> frame = new Frame(AffineMatrix4x4::translate({0, 0, 1}));
    ref_ptr<Hinge> hinge = new Hinge(body.get(), frame.get(), nullptr, nullptr);
    // The hinge uses the very frame it is given, not a copy, so the test's pointer shows what
    // becomes of it.
    EXPECT_EQ(hinge->getAttachment(0)->getFrame(), frame.get());
    // The frame was made 1 above the origin; now that it hangs below the body's frame, the body's
    // (1, 2, 3) is added to it.
    EXPECT_EQ(frame->getTranslate(), Vec3(1, 2, 4));
    EXPECT_EQ(hinge->getAttachment(0)->getRigidBody(), body.get());
}

TEST(ConstraintStructure, SecondaryMotorAddsToTheJointsOwnMotor) {
    auto sim = zanTest::simulation();
    // Without gravity the two motors are all that can change the body's motion.
    sim->setUniformGravity({0, 0, 0});
    auto body = zanTest::box(*sim, {0.2, 0.1, 0.05}, {0, 0, 0});
    ref_ptr<Hinge> hinge = new Hinge(body.get(), nullptr, nullptr, nullptr);
    sim->add(hinge.get());
    // Two torque motors: constant torques 1 and 2 about the axis.
    ConstraintAngleBasedData data(hinge->getAttachmentPair(), hinge->getAttachmentPair()->getAngles()[0].get());
    ref_ptr<TargetSpeedController> second = new TargetSpeedController(data);
    hinge->addSecondaryConstraint("second", second.get());
    for (TargetSpeedController* m : {hinge->getMotor1D(), second.get()}) m->setEnable(true);
    // With both ends of the range equal, the solver has no choice of torque: the motor gives
    // exactly 1, whatever speed it is aimed at.
    hinge->getMotor1D()->setForceRange(1, 1);
    second->setForceRange(2, 2);
    zanTest::step(*sim, 30);
    double inertia = body->getMassProperties()->getInertiaTensor()(2, 2);
    // The torques add up to 3, so the speed grows by 3 / inertia each second, and 30 steps of 1/60
    // s last 0.5 s.
    EXPECT_NEAR(hinge->getCurrentSpeed(), 3 / inertia * 0.5, 1e-9);
    // Each motor reports its own share, 2 here, and not the sum of 3.
    EXPECT_NEAR(second->getCurrentForce(), 2, 1e-9);
}

TEST(ConstraintStructure, RotationalAngleCountsWholeTurns) {
    auto sim = zanTest::simulation();
    sim->setUniformGravity({0, 0, 0});
    auto body = zanTest::box(*sim, {0.2, 0.1, 0.05}, {0, 0, 0});
    ref_ptr<Hinge> hinge = new Hinge(body.get(), nullptr, nullptr, nullptr);
    sim->add(hinge.get());
    hinge->getMotor1D()->setEnable(true);
    hinge->getMotor1D()->setSpeed(-6);
    zanTest::step(*sim, 120);
    // Turning at -6 rad/s for 120 steps, or 2 s, gives -12 rad, nearly two turns backwards. An
    // angle wrapped into a single turn would read about 0.57 instead.
    EXPECT_NEAR(hinge->getAngle(), -12, 1e-6);
}

TEST(ConstraintStructure, DisabledConstraintHoldsNothing) {
    auto sim = zanTest::simulation();
    auto body = zanTest::box(*sim, {0.1, 0.1, 0.1}, {0, 0, 0});
    ref_ptr<LockJoint> lock = new LockJoint(body.get(), nullptr, nullptr, nullptr);
    sim->add(lock.get());
    zanTest::step(*sim, 30);
    EXPECT_NEAR(body->getPosition().z(), 0, 1e-6);
    lock->setEnable(false);
    zanTest::step(*sim, 30);
    // The lock is still in the simulation, but from rest the body now falls freely for 0.5 s,
    // about 9.8 * 0.25 / 2 = 1.2 m, which is clear of the limit of 1.
    EXPECT_LT(body->getPosition().z(), -1);
}

// A lock made with its attachments half a metre apart holds them so; made
// to join its attachments, it pulls the body up to where the world's lies.
TEST(ConstraintStructure, ALockThatJoinsItsAttachmentsPullsThemTogether) {
    for (bool joins : {false, true}) {
        SCOPED_TRACE(joins ? "joins its attachments" : "holds them as made");
        auto sim = zanTest::simulation();
        auto body = zanTest::box(*sim, {0.1, 0.1, 0.1}, {0, 0, 0});
        ref_ptr<Frame> above = new Frame();
        above->setLocalTranslate(Vec3(0, 0, 0.5));
        above->postTransformUpdate();
        ref_ptr<LockJoint> lock = new LockJoint(body.get(), nullptr, nullptr, above.get());
        // Chosen before the lock enters the simulation, so the first step already works with it.
        lock->setJoinsAttachments(joins);
        sim->add(lock.get());
        zanTest::step(*sim, 120);
        EXPECT_NEAR(body->getPosition().z(), joins ? 0.5 : 0, 1e-4);
        // A velocity near zero shows that the body has settled there and is not just passing
        // through.
        EXPECT_NEAR(body->getVelocity().z(), 0, 1e-4);
    }
}

TEST(ConstraintStructure, ZeroForceRangeOnEveryRowLeavesOnlyTheControllers) {
    auto sim = zanTest::simulation();
    sim->setUniformGravity({0, 0, 0});
    auto body = zanTest::box(*sim, {0.1, 0.1, 0.1}, {0, 0, 0});
    body->setVelocity({1, 0, 0});
    ref_ptr<Prismatic> slider = new Prismatic(body.get(), nullptr, nullptr, nullptr);
    // All five rows lose their force, so the joint itself no longer holds the body to its axis.
    // The motor is a secondary constraint with a range of its own and keeps working.
    slider->setForceRange(RangeReal(0, 0));
    slider->getMotor1D()->setEnable(true);
    slider->getMotor1D()->setSpeed(2);
    sim->add(slider.get());
    zanTest::step(*sim, 60);
    // Free sideways, driven along the axis.
    EXPECT_NEAR(body->getPosition().x(), 1, 1e-9);
    // In one second the motor's 2 m/s carries the body 2 along z, while the sideways 1 m/s it
    // started with carries it 1 along x unhindered.
    EXPECT_NEAR(body->getPosition().z(), 2, 1e-6);
}

} // namespace
