// Where a six-degree-of-freedom suction cup goes, from model text: the cup
// hangs from its holder on the elastic joint of its state, its resting
// joint while it grips nothing and its collapsed joint once it has sealed
// under vacuum, each sagging by the weight it carries over its stiffness
// below the mounting height of that state.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "korvo.bundle/tests/TempTree.h"
#include "korvo.runtime/tests/LogCapture.h"
#include "korvo.zan/tests/SteppedModel.h"
#include "zanModel/SuctionGripper.h"

namespace SixDofSuctionCup {

using KorvoZanTest::G;
using KorvoZanTest::number;
using KorvoZanTest::SteppedModel;

constexpr double kArmHeight = 1.0;
constexpr double kCupMass = 0.1;
constexpr double kCrateHalf = 0.1;

// A kinematic arm at height 1 holds the cup "soft" (a body of 0.1 kg,
// facing down: its gripper connector turns the cup's z axis, the lip
// normal, down) over a crate of `crateMass` kg whose top is at the resting
// lip, hanging in the air. The joints are elastic in all six directions,
// damped near the critical damping of what each carries.
struct HangingCup {
    double restingHeight = 0.03;
    double collapsedHeight = 0.02;
    double restingStiffness = 200;
    double collapsedStiffness = 2000;
    double crateMass = 1.0;
    bool on = false;
    std::string lines;  // of the cup

    std::string text(const std::string& mesh) const {
        const double lip = kArmHeight - restingHeight;
        return "T is Physics3D.System:\n"
               "    arm is Physics3D.Bodies.RigidBody:\n"
               "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, " +
               number(kArmHeight) +
               ")\n"
               "        box is Physics3D.Charges.Box:\n"
               "            size: Math.Vec3.fromXYZ(0.05, 0.05, 0.05)\n"
               "            enable_collisions: false\n"
               "    crate is Physics3D.Bodies.RigidBody:\n"
               "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, " +
               number(lip - kCrateHalf) +
               ")\n"
               "        inertia.mass: " +
               number(crateMass) +
               "\n"
               "        box is Physics3D.Charges.Box:\n"
               "            size: Math.Vec3.fromXYZ(0.2, 0.2, 0.2)\n"
               "    soft is Robotics.EndEffectors.SixDofSuctionCup:\n"
               "        body.inertia.mass: " +
               number(kCupMass) +
               "\n"
               "        body.kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, " +
               number(kArmHeight) +
               ")\n"
               "        body.kinematics.local_transform.rotation: Math.Quat.angleAxis(3.141592653589793, "
               "Math.Vec3.X_AXIS())\n"
               "        lip_radius: 0.02\n"
               "        resting_height: " +
               number(restingHeight) +
               "\n"
               "        collapsed_height: " +
               number(collapsedHeight) +
               "\n"
               "        local_geometry_axis: Math.Vec3.fromXYZ(0, 0, 1)\n"
               "        geometry.path: \"" +
               mesh +
               "\"\n"
               "        geometry.enable_collisions: false\n"
               "        gripper_connector.redirected_parent: arm\n"
               "        gripper_connector.main_axis: Math.Vec3.fromXYZ(0, 0, -1)\n"
               "        gripper_connector.normal: Math.Vec3.fromXYZ(1, 0, 0)\n" +
               joint("resting_joint", restingStiffness, kCupMass) +
               joint("collapsed_joint", collapsedStiffness, kCupMass + crateMass) + lines +
               "    pump is Robotics.EndEffectors.ConstantVacuumSystem:\n"
               "        vacuum_level: 0.5\n"
               "    gripper is Robotics.EndEffectors.VacuumGripper:\n"
               "        suction_cups: [soft]\n"
               "        vacuum_system: pump\n"
               "        activated: " +
               (on ? "true" : "false") +
               "\n"
               "    kinematically_controlled: [arm]\n";
    }

    static std::string joint(const std::string& name, double stiffness, double load) {
        return "        " + name + ".deformation.default_stiffness: " + number(stiffness) + "\n        " + name +
               ".damping.default_damping: " + number(2 * std::sqrt(stiffness * load)) + "\n";
    }
};

class CupScene {
public:
    explicit CupScene(const HangingCup& cup, double step = 0)
        : restingHeight(cup.restingHeight),
          mesh(tree.write("cup.obj", "v 0 0 0\nv 0.02 0 0\nv 0 0.02 0\nv 0 0 0.02\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n")
                   .string()),
          model(cup.text(mesh), step) {}

    // The cup's body faces down, so its lip is the resting height below it.
    double lip() const { return model.body("soft.body").getPosition().z() - restingHeight; }
    double crateTop() const { return model.body("crate").getPosition().z() + kCrateHalf; }
    zanModel::VacuumSystem& pump() const {
        auto* gripper = dynamic_cast<zanModel::SuctionGripper*>(
            model.result->assembly()->getAssembly(zan::Name("T.gripper"), true));
        if (!gripper || !gripper->getVacuumSystem()) throw std::runtime_error("no engine gripper T.gripper");
        return *gripper->getVacuumSystem();
    }

    double restingHeight;
    KorvoTest::TempTree tree;
    std::string mesh;
    SteppedModel model;
};

struct RestCase {
    const char* name;
    HangingCup cup;
    bool holds;  // the crate
};

class SixDofCupAtRest : public testing::TestWithParam<RestCase> {};

// The lip settles at the holder's height less the state's mounting height
// less the sag m g / k of what the joint of that state carries.
TEST_P(SixDofCupAtRest, HangsOnTheJointOfItsStateBelowItsMountingHeight) {
    const RestCase& c = GetParam();
    CupScene scene(c.cup);
    scene.model.run(2.0);
    const HangingCup& cup = c.cup;
    if (c.holds) {
        const double sag = (kCupMass + cup.crateMass) * G / cup.collapsedStiffness;
        EXPECT_NEAR(scene.lip(), kArmHeight - cup.collapsedHeight - sag, 2e-4) << "sag " << sag;
        EXPECT_NEAR(scene.crateTop(), scene.lip(), 1e-3) << "the crate held at the lip";
    } else {
        const double sag = kCupMass * G / cup.restingStiffness;
        EXPECT_NEAR(scene.lip(), kArmHeight - cup.restingHeight - sag, 2e-4) << "sag " << sag;
        EXPECT_LT(scene.crateTop(), scene.lip() - 1.0) << "the crate fell";
    }
}

HangingCup cupWith(double restingHeight, double collapsedHeight, double restingStiffness, double collapsedStiffness,
                   double crateMass, bool on) {
    return HangingCup{restingHeight, collapsedHeight, restingStiffness, collapsedStiffness, crateMass, on, ""};
}

INSTANTIATE_TEST_SUITE_P(
    Table, SixDofCupAtRest,
    testing::Values(RestCase{"OffRestsOnItsRestingJoint", cupWith(0.03, 0.02, 200, 2000, 1.0, false), false},
                    RestCase{"OffOnASofterRestingJoint", cupWith(0.03, 0.02, 100, 2000, 1.0, false), false},
                    RestCase{"OffAtAnotherRestingHeight", cupWith(0.05, 0.02, 200, 2000, 1.0, false), false},
                    RestCase{"SealedCollapsesAndHoldsTheCrate", cupWith(0.03, 0.02, 200, 2000, 1.0, true), true},
                    RestCase{"SealedOnAStifferCollapsedJoint", cupWith(0.03, 0.02, 200, 8000, 1.0, true), true},
                    RestCase{"SealedAtAnotherCollapsedHeight", cupWith(0.03, 0.01, 200, 2000, 1.0, true), true},
                    RestCase{"SealedUnderAHeavierCrate", cupWith(0.03, 0.02, 200, 2000, 3.0, true), true}),
    [](const auto& info) { return std::string(info.param.name); });

// Switched off, the cup drops the crate and springs back to its resting
// joint; switched on again under nothing, it stays there.
TEST(SixDofCup, SwitchedOffItDropsTheCrateAndReturnsToItsRestingJoint) {
    HangingCup cup;
    cup.on = true;
    CupScene scene(cup);
    scene.model.run(1.0);
    ASSERT_NEAR(scene.crateTop(), scene.lip(), 1e-3);
    scene.pump().setEnablePump(false);
    scene.model.run(2.0);
    const double resting = kArmHeight - cup.restingHeight - kCupMass * G / cup.restingStiffness;
    EXPECT_NEAR(scene.lip(), resting, 2e-4);
    EXPECT_LT(scene.crateTop(), resting - 1.0);
    scene.pump().setEnablePump(true);
    scene.model.run(1.0);
    EXPECT_NEAR(scene.lip(), resting, 2e-4) << "nothing to seal on";
}

// The hang is the joint's, not the step's: at 1 ms the cup collapses onto
// its crate, and lets it go, as at the default step.
TEST(SixDofCup, CollapsesAndRestsAtOneMillisecondAsAtTheDefaultStep) {
    HangingCup cup;
    cup.on = true;
    CupScene scene(cup, 1e-3);
    scene.model.run(2.0);
    const double collapsed = kArmHeight - cup.collapsedHeight - (kCupMass + cup.crateMass) * G / cup.collapsedStiffness;
    EXPECT_NEAR(scene.lip(), collapsed, 2e-4);
    EXPECT_NEAR(scene.crateTop(), scene.lip(), 1e-3);
    scene.pump().setEnablePump(false);
    scene.model.run(2.0);
    EXPECT_NEAR(scene.lip(), kArmHeight - cup.restingHeight - kCupMass * G / cup.restingStiffness, 2e-4);
}

// The cup's elasto-dynamics and its position relative to the holder act
// nowhere: the joints and connectors place the cup. A model that sets them
// hangs its cup as one that does not, and the load names each once.
TEST(SixDofCup, ItsElastoDynamicsWarnAndChangeNothing) {
    HangingCup plain;
    plain.on = true;
    HangingCup set = plain;
    set.lines = "        holder_relative_position: Math.Vec3.fromXYZ(0, 0, 0.5)\n"
                "        collapsed_elasto_dynamics.lip_normal_elasticity.stiffness: 1\n"
                "        resting_elasto_dynamics.lip_normal_damping.damping: 1\n";
    CupScene peer(plain);
    Korvo::Testing::LogCapture log;
    CupScene scene(set);
    std::vector<std::string> warnings;
    for (const std::string& line : log.lines()) {
        if (line.rfind("warning|The simulation does not use", 0) == 0) warnings.push_back(line.substr(8));
    }
    const std::string cup = "Robotics.EndEffectors.SixDofSuctionCup.";
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "The simulation does not use " + cup + "holder_relative_position, which T.soft sets",
                            "The simulation does not use " + cup + "collapsed_elasto_dynamics, which T.soft sets",
                            "The simulation does not use " + cup + "resting_elasto_dynamics, which T.soft sets"}));
    peer.model.run(1.0);
    scene.model.run(1.0);
    EXPECT_EQ(scene.lip(), peer.lip());
    EXPECT_EQ(scene.crateTop(), peer.crateTop());
}

}  // namespace SixDofSuctionCup
