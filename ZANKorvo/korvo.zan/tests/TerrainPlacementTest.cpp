// A terrain stands where its local_transform puts it: a ball dropped onto
// it rests at the height the placement gives, and one dropped where the
// placement has moved the ground away falls past it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "korvo.zan/tests/SteppedModel.h"

namespace TerrainPlacement {

using KorvoZanTest::number;
using KorvoZanTest::SteppedModel;

std::string vec3(double x, double y, double z) {
    return "Math.Vec3.fromXYZ(" + number(x) + ", " + number(y) + ", " + number(z) + ")";
}

const double kFallen = NAN;
constexpr double kRadius = 0.05;

struct PlacementCase {
    const char* name;
    const char* placement;  // kinematics lines of the terrain
    double x, y, z;         // where the ball is dropped from
    double rest;            // its height at rest, NAN where it misses
};

class TerrainPlacements : public testing::TestWithParam<PlacementCase> {};

// Ground of 40 x 10 elements of 10 cm, 4 m along its x and 1 m along its y
// round its origin, so that a turn about z shows in where it reaches.
TEST_P(TerrainPlacements, ABallRestsWhereThePlacementPutsTheGround) {
    const PlacementCase& c = GetParam();
    SteppedModel model(std::string("T is Physics3D.System:\n"
                                   "    ground is Terrain.Terrain:\n"
                                   "        num_elements_x: 40\n"
                                   "        num_elements_y: 10\n") +
                       c.placement +
                       "    ball is Physics3D.Bodies.RigidBody:\n"
                       "        kinematics.local_transform.position: " +
                       vec3(c.x, c.y, c.z) +
                       "\n"
                       "        shape is Physics3D.Charges.Sphere:\n"
                       "            radius: " +
                       number(kRadius) + "\n");
    model.run(2.0);
    const auto position = model.body("ball").getPosition();
    if (std::isnan(c.rest)) {
        EXPECT_LT(position.z(), -2.0) << "past the ground";
    } else {
        EXPECT_NEAR(position.z(), c.rest, 3e-3) << "resting on the surface";
        EXPECT_NEAR(position.x(), c.x, 1e-3);
        EXPECT_NEAR(position.y(), c.y, 1e-3);
    }
}

const char* const kRaised = "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, 0.5)\n";
const char* const kLowered = "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, -0.4)\n";
const char* const kShifted = "        kinematics.local_transform.position: Math.Vec3.fromXYZ(3, 0, 0)\n";
const char* const kTurned =
    "        kinematics.local_transform.rotation: Math.Quat.angleAxis(1.5707963267948966, Math.Vec3.Z_AXIS())\n";
const char* const kRaisedAndTurned =
    "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, 0.5)\n"
    "        kinematics.local_transform.rotation: Math.Quat.angleAxis(1.5707963267948966, Math.Vec3.Z_AXIS())\n";

INSTANTIATE_TEST_SUITE_P(
    Table, TerrainPlacements,
    testing::Values(PlacementCase{"InPlace", "", 1.5, 0, 0.3, kRadius},
                    PlacementCase{"InPlaceBeyondItsWidth", "", 0, 1.5, 0.3, kFallen},
                    PlacementCase{"Raised", kRaised, 1.5, 0, 0.8, 0.5 + kRadius},
                    PlacementCase{"Lowered", kLowered, 1.5, 0, 0.1, -0.4 + kRadius},
                    PlacementCase{"ShiftedUnderTheBall", kShifted, 4.5, 0, 0.3, kRadius},
                    PlacementCase{"ShiftedAwayFromTheBall", kShifted, -1.5, 0, 0.3, kFallen},
                    PlacementCase{"TurnedUnderTheBall", kTurned, 0, 1.5, 0.3, kRadius},
                    PlacementCase{"TurnedAwayFromTheBall", kTurned, 1.5, 0, 0.3, kFallen},
                    PlacementCase{"RaisedAndTurned", kRaisedAndTurned, 0, -1.5, 0.8, 0.5 + kRadius}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace TerrainPlacement
