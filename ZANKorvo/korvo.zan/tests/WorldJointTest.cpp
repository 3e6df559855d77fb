// Joints to the world connector start at their initial values: the snapping
// turns or slides the body about or along the connector, where the model
// does not place the body itself, and the engine's joint reads the value,
// whichever charge the world is.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "korvo.bundle/tests/TempTree.h"
#include "korvo.zan/KorvoZanApi.h"
#include "korvo.zan/tests/StandardBundles.h"
#include "zan/Constraint1DOF.h"
#include "zan/RigidBody.h"
#include "zanSDK/Simulation.h"

// Named, not anonymous: the tests compile in batches that share a unit.
namespace WorldJoints {

struct Case {
    const char* name;
    const char* joint;    // Hinge or Prismatic
    const char* member;   // initial_angle or initial_position
    bool worldFirst;      // the world is the joint's first charge
    const char* placed;   // the body's own lines, where the model places it
    double x, z;          // where the body's centre starts
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class WorldJoint : public testing::TestWithParam<Case> {};

// A box whose connector sits 1 m above its centre, its main axis along y
// (the hinge) or x (the slide), jointed to the world with the value 0.5.
TEST_P(WorldJoint, StartsAtItsInitialValue) {
    const Case& c = GetParam();
    const std::string axis = std::string(c.joint) == "Hinge" ? "Y_AXIS" : "X_AXIS";
    const std::string charges = c.worldFirst ? "[Physics3D.Charges.World, box.c]" : "[box.c, Physics3D.Charges.World]";
    const std::string text = std::string("T is Physics3D.System:\n"
                                         "    box is Physics3D.Bodies.RigidBody:\n") +
                             c.placed +
                             "        shape is Physics3D.Charges.Box:\n"
                             "            size: Math.Vec3.fromXYZ(0.1, 0.1, 0.1)\n"
                             "        c is Physics3D.Charges.MateConnector:\n"
                             "            position: Math.Vec3.fromXYZ(0, 0, 1)\n"
                             "            main_axis: Math.Vec3." + axis + "()\n"
                             "            normal: Math.Vec3.Z_AXIS()\n"
                             "    joint is Physics3D.Interactions." + c.joint + ":\n"
                             "        charges: " + charges + "\n"
                             "        " + c.member + ": 0.5\n";
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    KorvoTest::LogCapture log;
    auto result = KorvoZan::load_korvo_string(simulation.get(), text, KorvoTest::bundles);
    ASSERT_TRUE(result.errors().empty());
    auto* joint = dynamic_cast<zan::Constraint1DOF*>(result.assembly()->getConstraint("T.joint"));
    auto* box = result.assembly()->getRigidBody("T.box");
    ASSERT_TRUE(joint && box);
    EXPECT_NEAR(joint->getAngle(), 0.5, 1e-9);
    EXPECT_NEAR(box->getPosition().x(), c.x, 1e-9);
    EXPECT_NEAR(box->getPosition().z(), c.z, 1e-9);
    EXPECT_FALSE(log.contains("does not use")) << log.text();
}

// Turned by 0.5 about the pivot (0, 0, 1), the centre lies at
// (-sin 0.5, 0, 1 - cos 0.5) one way and at (sin 0.5, 0, 1 - cos 0.5) the
// other; slid by 0.5 along x, at x = 0.5 or -0.5.
const double sideways = std::sin(0.5);
const double raised = 1 - std::cos(0.5);

INSTANTIATE_TEST_SUITE_P(
    Kinds, WorldJoint,
    testing::Values(Case{"HingeWorldSecond", "Hinge", "initial_angle", false, "", sideways, raised},
                    Case{"HingeWorldFirst", "Hinge", "initial_angle", true, "", -sideways, raised},
                    Case{"SlideWorldSecond", "Prismatic", "initial_position", false, "", -0.5, 0},
                    Case{"SlideWorldFirst", "Prismatic", "initial_position", true, "", 0.5, 0},
                    Case{"HingeOfABodyTheModelPlaces", "Hinge", "initial_angle", true,
                         "        kinematics.local_transform.position: Math.Vec3.fromXYZ(2, 0, 0)\n", 2, 0}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace WorldJoints
