// Collision groups as a user writes them: a cube dropped onto another and a
// ball dropped onto the floor pass through what their groups may not touch
// and rest on what they may, at the height their sizes give, whichever way
// the model names the members (bodies, geometries, systems, a group of a
// subsystem) and the pairs (two groups, either order, a group with itself).

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "korvo.zan/tests/SteppedModel.h"

namespace CollisionGroupPhysics {

using KorvoZanTest::SteppedModel;

// A 10 m floor with its top at z = 0; a cube "lower" of edge 0.2 on it; the
// cube "top.upper" of edge 0.2 in the subsystem "top", dropped from 0.3 m
// above the lower one; and a ball of radius 0.1 dropped beside them. The
// subsystem holds the group "own" of its cube. `groups` are lines of T.
std::string scene(const std::string& groups) {
    return "Cube is Physics3D.Bodies.RigidBody:\n"
           "    shape is Physics3D.Charges.Box:\n"
           "        size: Math.Vec3.fromXYZ(0.2, 0.2, 0.2)\n"
           "Top is Physics3D.System:\n"
           "    upper is Cube:\n"
           "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, 0.6)\n"
           "    own is Simulation.CollisionGroup:\n"
           "        bodies: [upper]\n"
           "T is Physics3D.System:\n"
           "    floor is Physics3D.Bodies.RigidBody:\n"
           "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, -0.1)\n"
           "        shape is Physics3D.Charges.Box:\n"
           "            size: Math.Vec3.fromXYZ(10, 10, 0.2)\n"
           "    kinematically_controlled: [floor]\n"
           "    lower is Cube:\n"
           "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, 0.1)\n"
           "    top is Top\n"
           "    ball is Physics3D.Bodies.RigidBody:\n"
           "        kinematics.local_transform.position: Math.Vec3.fromXYZ(2, 0, 0.4)\n"
           "        shape is Physics3D.Charges.Sphere:\n"
           "            radius: 0.1\n" +
           groups;
}

// Heights at rest: a cube or the ball on the floor, the upper cube on the
// lower one; NAN where the body falls through the floor.
constexpr double kOnFloor = 0.1;
constexpr double kStacked = 0.3;
const double kFallen = NAN;

struct GroupCase {
    const char* name;
    const char* groups;
    double upper;
    double lower;
    double ball;
};

const char* const kCubesApart =
    "    high is Simulation.CollisionGroup:\n"
    "        bodies: [top.upper]\n"
    "    low is Simulation.CollisionGroup:\n"
    "        bodies: [lower]\n";

class CollisionGroupContacts : public testing::TestWithParam<GroupCase> {};

TEST_P(CollisionGroupContacts, BodiesRestOnWhatTheirGroupsMayTouchAndPassWhatTheyMayNot) {
    const GroupCase& c = GetParam();
    SteppedModel model(scene(c.groups));
    model.run(2.0);
    for (const auto& [body, expected] :
         {std::pair<const char*, double>{"top.upper", c.upper}, {"lower", c.lower}, {"ball", c.ball}}) {
        const double z = model.body(body).getPosition().z();
        if (std::isnan(expected)) {
            EXPECT_LT(z, -1.0) << body << " should have fallen through the floor";
        } else {
            EXPECT_NEAR(z, expected, 5e-3) << body;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CollisionGroupContacts,
    testing::Values(
        GroupCase{"NoGroups", "", kStacked, kOnFloor, kOnFloor},
        GroupCase{"GroupsWithoutADisabledPair", kCubesApart, kStacked, kOnFloor, kOnFloor},
        GroupCase{"BodiesOfTwoGroups",
                  "    high is Simulation.CollisionGroup:\n"
                  "        bodies: [top.upper]\n"
                  "    low is Simulation.CollisionGroup:\n"
                  "        bodies: [lower]\n"
                  "    apart is Simulation.DisableCollisionPair:\n"
                  "        group1: high\n"
                  "        group2: low\n",
                  kOnFloor, kOnFloor, kOnFloor},
        GroupCase{"PairInTheOtherOrder",
                  "    high is Simulation.CollisionGroup:\n"
                  "        bodies: [top.upper]\n"
                  "    low is Simulation.CollisionGroup:\n"
                  "        bodies: [lower]\n"
                  "    apart is Simulation.DisableCollisionPair:\n"
                  "        group1: low\n"
                  "        group2: high\n",
                  kOnFloor, kOnFloor, kOnFloor},
        GroupCase{"GeometriesOfTwoGroups",
                  "    high is Simulation.CollisionGroup:\n"
                  "        geometries: [top.upper.shape]\n"
                  "    low is Simulation.CollisionGroup:\n"
                  "        geometries: [lower.shape]\n"
                  "    apart is Simulation.DisableCollisionPair:\n"
                  "        group1: high\n"
                  "        group2: low\n",
                  kOnFloor, kOnFloor, kOnFloor},
        GroupCase{"ASystemAndABody",
                  "    high is Simulation.CollisionGroup:\n"
                  "        systems: [top]\n"
                  "    low is Simulation.CollisionGroup:\n"
                  "        bodies: [lower]\n"
                  "    apart is Simulation.DisableCollisionPair:\n"
                  "        group1: high\n"
                  "        group2: low\n",
                  kOnFloor, kOnFloor, kOnFloor},
        GroupCase{"AGroupOfTheSubsystem",
                  "    low is Simulation.CollisionGroup:\n"
                  "        bodies: [lower]\n"
                  "    apart is Simulation.DisableCollisionPair:\n"
                  "        group1: top.own\n"
                  "        group2: low\n",
                  kOnFloor, kOnFloor, kOnFloor},
        GroupCase{"AGroupWithItself",
                  "    cubes is Simulation.CollisionGroup:\n"
                  "        bodies: [top.upper, lower]\n"
                  "    apart is Simulation.DisableCollisionPair:\n"
                  "        group1: cubes\n"
                  "        group2: cubes\n",
                  kOnFloor, kOnFloor, kOnFloor},
        // One disabled pair is enough, whatever other groups a member is in.
        GroupCase{"AMemberOfAnotherGroupToo",
                  "    high is Simulation.CollisionGroup:\n"
                  "        bodies: [top.upper]\n"
                  "    low is Simulation.CollisionGroup:\n"
                  "        bodies: [lower]\n"
                  "    apart is Simulation.DisableCollisionPair:\n"
                  "        group1: top.own\n"
                  "        group2: low\n",
                  kOnFloor, kOnFloor, kOnFloor},
        GroupCase{"TheBallAndTheFloor",
                  "    ground is Simulation.CollisionGroup:\n"
                  "        bodies: [floor]\n"
                  "    balls is Simulation.CollisionGroup:\n"
                  "        geometries: [ball.shape]\n"
                  "    apart is Simulation.DisableCollisionPair:\n"
                  "        group1: balls\n"
                  "        group2: ground\n",
                  kStacked, kOnFloor, kFallen},
        // The floor apart from the lower cube only: the upper cube falls
        // onto the floor as the lower one drops away below it.
        GroupCase{"TheLowerCubeAndTheFloor",
                  "    ground is Simulation.CollisionGroup:\n"
                  "        bodies: [floor]\n"
                  "    low is Simulation.CollisionGroup:\n"
                  "        bodies: [lower]\n"
                  "    apart is Simulation.DisableCollisionPair:\n"
                  "        group1: ground\n"
                  "        group2: low\n",
                  kOnFloor, kFallen, kOnFloor},
        // Every body in one group, by its system, body or geometry, apart
        // from the group itself: nothing touches.
        GroupCase{"EveryBodyWithItself",
                  "    all is Simulation.CollisionGroup:\n"
                  "        systems: [top]\n"
                  "        bodies: [floor, lower]\n"
                  "        geometries: [ball.shape]\n"
                  "    apart is Simulation.DisableCollisionPair:\n"
                  "        group1: all\n"
                  "        group2: all\n",
                  kFallen, kFallen, kFallen}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace CollisionGroupPhysics
