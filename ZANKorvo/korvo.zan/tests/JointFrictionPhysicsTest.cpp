// A joint's friction from model text, seen in how a pushed cart moves: the
// friction force along the rail lies between the friction's negative and
// positive limits, so a push within them holds the cart and a push beyond
// them accelerates it by what is left over its mass.

#include <gtest/gtest.h>

#include <string>

#include "korvo.zan/tests/SteppedModel.h"

namespace JointFrictionPhysics {

using KorvoZanTest::SteppedModel;

struct FrictionCase {
    const char* name;
    double force;          // the push along x, N
    const char* friction;  // the slide's friction member
    double acceleration;   // along x, m/s^2
};

class PushedCart : public testing::TestWithParam<FrictionCase> {};

TEST_P(PushedCart, MovesAsItsJointFrictionLetsIt) {
    const FrictionCase& c = GetParam();
    SteppedModel model(KorvoZanTest::pushedCart("", c.force, c.friction));
    const double t = 1.0;
    model.run(t);
    const zan::RigidBody& body = model.body("cart");
    EXPECT_NEAR(body.getVelocity().x(), c.acceleration * t, 1e-6);
    EXPECT_NEAR(body.getVelocity().y(), 0, 1e-9);
}

const char* kConstant =
    "        friction becomes Physics.Interactions.Friction.ConstantLimitFriction:\n"
    "            limit: 2\n";
// Friction up to 1 N against a push along +x, up to 10 N against one along -x.
const char* kAsymmetric =
    "        friction becomes Physics.Interactions.Friction.AsymmetricLimitFriction:\n"
    "            negative_limit: -1\n"
    "            positive_limit: 10\n";

INSTANTIATE_TEST_SUITE_P(
    Table, PushedCart,
    testing::Values(FrictionCase{"WithoutFriction", 3, "", 1.5},
                    FrictionCase{"ConstantLimitBelowThePush", 3, kConstant, 0.5},
                    FrictionCase{"ConstantLimitBelowThePushTheOtherWay", -3, kConstant, -0.5},
                    FrictionCase{"ConstantLimitAboveThePush", 1.5, kConstant, 0},
                    FrictionCase{"AsymmetricLimitsAgainstAPushAlongX", 3, kAsymmetric, 1.0},
                    FrictionCase{"AsymmetricLimitsAgainstAPushAgainstX", -3, kAsymmetric, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A 2 kg sleeve on a vertical cylindrical joint to the world, turning at
// 1 rad/s about it (0.1 kg m^2 about the axis) as it starts to slide down:
// the translational friction holds back its fall, the rotational friction
// its turn, each by its own limit and neither the other's motion.
struct SleeveCase {
    const char* name;
    const char* friction;  // the joint's friction members
    double fall;           // downward acceleration, m/s^2
    double spinDown;       // angular deceleration, rad/s^2
};

class SlidingSleeve : public testing::TestWithParam<SleeveCase> {};

TEST_P(SlidingSleeve, SlidesAndTurnsAsEachOfItsJointFrictionsLetsIt) {
    const SleeveCase& c = GetParam();
    SteppedModel model(std::string("T is Physics3D.System:\n"
                                   "    pole is Physics3D.Charges.MateConnector:\n"
                                   "        position: Math.Vec3.fromXYZ(0, 0, 1)\n"
                                   "    sleeve is Physics3D.Bodies.RigidBody:\n"
                                   "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, 1)\n"
                                   "        kinematics.angular_velocity: Math.Vec3.fromXYZ(0, 0, 1)\n"
                                   "        inertia.mass: 2\n"
                                   "        inertia.tensor: Math.Matrix3x3.diag(0.1, 0.1, 0.1)\n"
                                   "        shape is Physics3D.Charges.Box:\n"
                                   "            size: Math.Vec3.fromXYZ(0.1, 0.1, 0.1)\n"
                                   "        bore is Physics3D.Charges.MateConnector\n"
                                   "    slide is Physics3D.Interactions.Cylindrical:\n"
                                   "        charges: [pole, sleeve.bore]\n") +
                       c.friction);
    const double t = 0.5;
    model.run(t);
    const zan::RigidBody& sleeve = model.body("sleeve");
    EXPECT_NEAR(sleeve.getVelocity().z(), -c.fall * t, 1e-3);
    EXPECT_NEAR(sleeve.getAngularVelocity().z(), 1 - c.spinDown * t, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SlidingSleeve,
    testing::Values(SleeveCase{"WithoutFriction", "", KorvoZanTest::G, 0},
                    SleeveCase{"TranslationalFriction",
                               "        friction_translational becomes "
                               "Physics.Interactions.Friction.ConstantLimitFriction:\n"
                               "            limit: 2\n",
                               KorvoZanTest::G - 1, 0},
                    SleeveCase{"RotationalFriction",
                               "        friction_rotational becomes "
                               "Physics.Interactions.Friction.ConstantLimitFriction:\n"
                               "            limit: 0.1\n",
                               KorvoZanTest::G, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace JointFrictionPhysics
