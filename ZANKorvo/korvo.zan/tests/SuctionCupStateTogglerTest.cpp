// The suction-cup state toggler: before each step the collapsed joint holds
// a cup that seals under vacuum and the resting joint any other; what it is
// given may be deleted first without harm, the cup included.

#include <gtest/gtest.h>

#include "korvo.zan/SuctionCupStateToggler.h"
#include "zan/LockJoint.h"
#include "zan/RigidBody.h"
#include "zanCollide/Geometry.h"
#include "zanCollide/Box.h"
#include "zanModel/SuctionGripper.h"
#include "zanSDK/Simulation.h"

namespace {

using KorvoZan::SuctionCupStateToggler;
using zan::ref_ptr;
using zan::Vec3;

// A kinematic cup body whose downward lip rests on a static block (lip
// height 0.2) or stands `gap` above it, in a gripper of its own, with a
// toggler between two locks of the body.
struct CupScene {
    ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    ref_ptr<zan::RigidBody> block = new zan::RigidBody("block");
    ref_ptr<zan::RigidBody> cupBody = new zan::RigidBody("cup");
    ref_ptr<zanModel::SuctionCup> cup = new zanModel::SuctionCup(cupBody.get(), 0.03, 0.05, 8, Vec3(0, 0, -1), 0.01);
    ref_ptr<zanModel::SuctionGripper> gripper = new zanModel::SuctionGripper(cupBody.get());
    ref_ptr<zan::LockJoint> collapsed = new zan::LockJoint(cupBody.get(), new zan::Frame(), nullptr, new zan::Frame());
    ref_ptr<zan::LockJoint> resting = new zan::LockJoint(cupBody.get(), new zan::Frame(), nullptr, new zan::Frame());
    // The toggler only observes its frames.
    ref_ptr<zan::Frame> frameA = new zan::Frame();
    ref_ptr<zan::Frame> frameB = new zan::Frame();
    ref_ptr<SuctionCupStateToggler> toggler;

    explicit CupScene(double gap) {
        block->add(new zanCollide::Geometry(new zanCollide::Box(Vec3(0.5, 0.5, 0.1))));
        block->setPosition(Vec3(0, 0, 0.1));
        block->setMotionControl(zan::RigidBody::STATIC);
        cupBody->setPosition(Vec3(0, 0, 0.2 + gap + 0.05));
        cupBody->setMotionControl(zan::RigidBody::KINEMATICS);
        simulation->add(block.get());
        simulation->add(cupBody.get());
        gripper->addSuctionCup(cup.get());
        simulation->add(gripper.get());
        simulation->add(collapsed.get());
        simulation->add(resting.get());
        toggler = new SuctionCupStateToggler(cup.get(), frameA.get(), frameB.get(), collapsed.get(),
                                             resting.get(), gripper->getVacuumSystem());
        simulation->add(toggler.get(), 50);
    }

    void step(int steps) {
        for (int i = 0; i < steps; ++i) simulation->stepForward();
    }
};

TEST(SuctionCupStateToggler, ListensBeforeEachStepOnly) {
    CupScene scene(0);
    EXPECT_EQ(scene.toggler->getMask(), zanSDK::StepEventListener::PRE_STEP);
    EXPECT_EQ(scene.toggler->getCup(), scene.cup.get());
    EXPECT_EQ(scene.toggler->getCollapsedConstraint(), scene.collapsed.get());
    EXPECT_EQ(scene.toggler->getRestingConstraint(), scene.resting.get());
}

struct ToggleCase {
    const char* name;
    double gap;  // of the lip above the block
    bool pump;
    bool collapsed;  // which lock holds the cup after a few steps
};

class Toggling : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(Toggling, HoldsBySealAndPump) {
    const ToggleCase& c = GetParam();
    CupScene scene(c.gap);
    scene.gripper->getVacuumSystem()->setEnablePump(c.pump);
    scene.step(3);
    EXPECT_EQ(scene.collapsed->getEnable(), c.collapsed);
    EXPECT_EQ(scene.resting->getEnable(), !c.collapsed);
}

INSTANTIATE_TEST_SUITE_P(Table, Toggling,
                         ::testing::Values(ToggleCase{"SealedUnderVacuumCollapses", 0, true, true},
                                           ToggleCase{"SealedWithThePumpOffRests", 0, false, false},
                                           // 5 mm off the block, the lip leaks about 1e-3 square metres.
                                           ToggleCase{"LeakingUnderVacuumRests", 0.005, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SuctionCupStateToggler, SwitchesBackWhenThePumpGoesOff) {
    CupScene scene(0);
    scene.gripper->getVacuumSystem()->setEnablePump(true);
    scene.step(3);
    ASSERT_TRUE(scene.collapsed->getEnable());
    scene.gripper->getVacuumSystem()->setEnablePump(false);
    scene.step(1);
    EXPECT_FALSE(scene.collapsed->getEnable());
    EXPECT_TRUE(scene.resting->getEnable());
}

TEST(SuctionCupStateToggler, LeavesDeletedPartsAloneAndSwitchesTheRest) {
    CupScene scene(0);
    scene.gripper->getVacuumSystem()->setEnablePump(true);
    scene.step(3);
    ASSERT_TRUE(scene.collapsed->getEnable());
    // The gripper and the cup go; the toggler observed the cup, so it reads
    // no leakage from a deleted cup and holds by the resting lock.
    scene.simulation->remove(scene.gripper.get());
    scene.gripper = nullptr;
    scene.cup = nullptr;
    EXPECT_EQ(scene.toggler->getCup(), nullptr);
    scene.step(1);
    EXPECT_FALSE(scene.collapsed->getEnable());
    EXPECT_TRUE(scene.resting->getEnable());
    // Without its resting lock it still switches the collapsed one.
    scene.collapsed->setEnable(true);
    scene.simulation->remove(scene.resting.get());
    scene.resting = nullptr;
    scene.step(1);
    EXPECT_EQ(scene.toggler->getRestingConstraint(), nullptr);
    EXPECT_FALSE(scene.collapsed->getEnable());
}

}  // namespace
