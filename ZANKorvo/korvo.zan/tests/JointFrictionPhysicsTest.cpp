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

}  // namespace JointFrictionPhysics
