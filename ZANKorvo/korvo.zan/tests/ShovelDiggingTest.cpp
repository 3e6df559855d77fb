// A shovel digs a terrain from model text: a cutting edge drawn through the
// soil leaves a trench of its depth and width behind it and nothing ahead,
// and the soil holds a blade back with its cutting resistance times the
// area the edge cuts.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "korvo.zan/tests/SteppedModel.h"
#include "zanTerrain/Terrain.h"

namespace ShovelDigging {

using KorvoZanTest::number;
using KorvoZanTest::SteppedModel;

// Flat ground of 40 x 20 elements of 10 cm round the origin, and a bucket
// whose default cutting edge, 1 m wide across y, starts at x = -1.5, 10 cm
// below the surface, moving along x at `speed`; `lines` join the bucket.
std::string bucketInGround(double speed, const std::string& lines) {
    return "T is Physics3D.System:\n"
           "    ground is Terrain.Terrain:\n"
           "        num_elements_x: 40\n"
           "        num_elements_y: 20\n"
           "    bucket is Physics3D.Bodies.RigidBody:\n"
           "        kinematics.local_transform.position: Math.Vec3.fromXYZ(-2, 0, -0.1)\n"
           "        kinematics.linear_velocity: Math.Vec3.fromXYZ(" +
           number(speed) +
           ", 0, 0)\n"
           "        box is Physics3D.Charges.Box:\n"
           "            enable_collisions: false\n" +
           lines +
           "    shovel is Terrain.Shovel:\n"
           "        body: bucket\n";
}

zanTerrain::Terrain& terrain(const SteppedModel& model) {
    auto terrains = zanTerrain::Terrain::findAll(model.simulation.get());
    if (terrains.size() != 1) throw std::runtime_error("no terrain");
    return *terrains.front();
}

TEST(ShovelDigging, AnEdgeDrawnThroughTheSoilLeavesATrenchOfItsDepthAndWidth) {
    SteppedModel model(bucketInGround(0.5, "") + "    kinematically_controlled: [bucket]\n");
    model.run(2.0);
    const double edge = -1.5 + 0.5 * 2.0;
    zanTerrain::Terrain& ground = terrain(model);
    int trench = 0;
    for (std::size_t i = 0; i <= 40; ++i) {
        for (std::size_t j = 0; j <= 20; ++j) {
            const double x = (double(i) - 20) * 0.1;
            const double y = (double(j) - 10) * 0.1;
            const double height = ground.getHeight(i, j);
            SCOPED_TRACE("corner at " + number(x) + ", " + number(y));
            if (x < -1.5 - 1e-9 || x > edge + 1e-9 || std::abs(y) > 0.5 + 1e-9) {
                EXPECT_EQ(height, 0) << "outside what the edge swept";
            } else if (x > -1.5 + 0.05 && x < edge - 0.05 && std::abs(y) < 0.45) {
                EXPECT_NEAR(height, -0.1, 1e-9) << "cut down to the edge";
                ++trench;
            }
        }
    }
    EXPECT_EQ(trench, 9 * 9) << "from x = -1.4 to -0.6 and y = -0.4 to 0.4";
}

struct BladeCase {
    const char* name;
    std::string shovel;  // more lines of the shovel
    double held;         // the height of cut the blade holds back, 0 for none
    double width = 1.0;  // of the cutting edge, m
};

class Blade : public testing::TestWithParam<BladeCase> {};

// A 5000 kg blade on a rail along x, pushed into the soil at 1 m/s, its
// cutting edge 10 cm deep: the soil's 5e4 Pa against the cut up to the
// blade's top edge (10 cm for the default bucket, 5 cm for a low blade)
// across the cutting edge's width (1 m, or half of it) stops it within
// v^2 / (2 a) and holds it there. A blade moved against its cutting
// direction neither cuts nor is held back.
TEST_P(Blade, TheSoilHoldsItBackByItsCuttingResistanceTimesTheCutBelowItsTopEdge) {
    const BladeCase& c = GetParam();
    SteppedModel model(bucketInGround(1.0,
                                      "        inertia.mass: 5000\n"
                                      "        guide is Physics3D.Charges.MateConnector:\n"
                                      "            main_axis: Math.Vec3.X_AXIS()\n"
                                      "            normal: Math.Vec3.Z_AXIS()\n") +
                       c.shovel +
                       "    rail is Physics3D.Charges.MateConnector:\n"
                       "        position: Math.Vec3.fromXYZ(-2, 0, -0.1)\n"
                       "        main_axis: Math.Vec3.X_AXIS()\n"
                       "        normal: Math.Vec3.Z_AXIS()\n"
                       "    slide is Physics3D.Interactions.Prismatic:\n"
                       "        charges: [rail, bucket.guide]\n");
    model.run(2.5);
    if (c.held == 0) {
        EXPECT_NEAR(model.body("bucket").getVelocity().x(), 1.0, 1e-6) << "not held back";
        EXPECT_EQ(terrain(model).getHeight(10, 10), 0) << "the ground at x = -1, y = 0 is not cut";
        return;
    }
    const double force = zanTerrain::Terrain::DEFAULT_CUTTING_RESISTANCE * c.width * c.held;
    const double deceleration = force / 5000;
    EXPECT_NEAR(model.body("bucket").getVelocity().x(), 0, 1e-9) << "stopped, not pushed back";
    EXPECT_NEAR(model.body("bucket").getPosition().x() + 2, 1.0 / (2 * deceleration), 0.05 / (2 * deceleration));
}

INSTANTIATE_TEST_SUITE_P(
    ShovelDigging, Blade,
    testing::Values(BladeCase{"DefaultBucket", "", 0.1},
                    BladeCase{"LowBlade",
                              "        top_edge: Math.Line.fromPoints(Math.Vec3.fromXYZ(0.0, -0.5, 0.05), "
                              "Math.Vec3.fromXYZ(0.0, 0.5, 0.05))\n",
                              0.05},
                    BladeCase{"HalfAsWideACuttingEdge",
                              "        cutting_edge: Math.Line.fromPoints(Math.Vec3.fromXYZ(0.5, -0.25, 0.0), "
                              "Math.Vec3.fromXYZ(0.5, 0.25, 0.0))\n",
                              0.1, 0.5},
                    BladeCase{"MovedAgainstItsCuttingDirection", "        cutting_direction: Math.Vec3.fromXYZ(-1, 0, 0)\n",
                              0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace ShovelDigging
