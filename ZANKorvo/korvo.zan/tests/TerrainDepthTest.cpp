// A terrain is solid soil from its surface down to its max_depth below its
// lowest point: a ball buried within that depth is held by the soil where
// it lies (the engine keeps the overlap that bodies start with as their
// contact's rest depth), and one buried deeper lies below the soil and
// falls freely.

#include <gtest/gtest.h>

#include <string>

#include "korvo.zan/tests/SteppedModel.h"

namespace TerrainDepth {

using KorvoZanTest::number;
using KorvoZanTest::SteppedModel;

// Flat ground of 20 x 20 elements of 10 cm round the origin, `depth` deep,
// and a ball of radius 5 cm buried with its centre 0.3 m below the surface.
std::string buriedBall(double depth) {
    return "T is Physics3D.System:\n"
           "    ground is Terrain.Terrain:\n"
           "        num_elements_x: 20\n"
           "        num_elements_y: 20\n"
           "        max_depth: " +
           number(depth) +
           "\n"
           "    ball is Physics3D.Bodies.RigidBody:\n"
           "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, -0.3)\n"
           "        shape is Physics3D.Charges.Sphere:\n"
           "            radius: 0.05\n";
}

TEST(TerrainDepth, ABallBuriedWithinTheSoilIsHeldAndOneBelowItFalls) {
    SteppedModel deep(buriedBall(1.0));
    deep.run(2.0);
    EXPECT_NEAR(deep.body("ball").getPosition().z(), -0.3, 1e-3) << "in soil 1 m deep";

    SteppedModel shallow(buriedBall(0.2));
    const double h = shallow.simulation->getTimeStep();
    const int steps = 30;
    shallow.run(steps * h);
    // Free fall from rest, as the engine integrates it: g h^2 n (n + 1) / 2.
    const double g = -shallow.simulation->getUniformGravity().z();
    EXPECT_NEAR(shallow.body("ball").getPosition().z(), -0.3 - g * h * h * steps * (steps + 1) / 2, 1e-6)
        << "below soil 0.2 m deep";
}

// The terrain's 20 x 20 elements span 20 element sizes round the origin: a
// ball dropped 1.5 m out lands on ground of 20 cm elements and misses
// ground of 10 cm ones.
struct ExtentCase {
    const char* name;
    double elementSize;
    bool lands;
};

class TerrainExtent : public testing::TestWithParam<ExtentCase> {};

TEST_P(TerrainExtent, ReachesTwentyElementSizesAcross) {
    const ExtentCase& c = GetParam();
    SteppedModel model("T is Physics3D.System:\n"
                       "    ground is Terrain.Terrain:\n"
                       "        num_elements_x: 20\n"
                       "        num_elements_y: 20\n"
                       "        element_size: " +
                       number(c.elementSize) +
                       "\n"
                       "    ball is Physics3D.Bodies.RigidBody:\n"
                       "        kinematics.local_transform.position: Math.Vec3.fromXYZ(1.5, 0, 0.2)\n"
                       "        shape is Physics3D.Charges.Sphere:\n"
                       "            radius: 0.05\n");
    model.run(2.0);
    if (c.lands) {
        EXPECT_NEAR(model.body("ball").getPosition().z(), 0.05, 3e-3) << "resting on the surface";
    } else {
        EXPECT_LT(model.body("ball").getPosition().z(), -1.0) << "past the ground's edge";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TerrainExtent,
                         testing::Values(ExtentCase{"TenCentimetreElements", 0.1, false},
                                         ExtentCase{"TwentyCentimetreElements", 0.2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace TerrainDepth
