// Meshes from model text collide soundly with each other: a convex rock
// comes to rest on a floor of one triangle, a cube read from an OBJ file
// lands on another and stays on it, and two overlapping mesh bodies part
// without being thrown away.

#include <gtest/gtest.h>

#include <cmath>

#include <string>

#include "korvo.bundle/tests/TempTree.h"
#include "korvo.zan/tests/MapperFixture.h"

namespace {

// A cube of edge 1 about its centre, counter-clockwise seen from outside.
const char* const kCubeObj =
    "v -0.5 -0.5 -0.5\nv 0.5 -0.5 -0.5\nv -0.5 0.5 -0.5\nv 0.5 0.5 -0.5\n"
    "v -0.5 -0.5 0.5\nv 0.5 -0.5 0.5\nv -0.5 0.5 0.5\nv 0.5 0.5 0.5\n"
    "f 1 3 2\nf 2 3 4\nf 5 6 7\nf 6 8 7\nf 1 2 5\nf 2 6 5\n"
    "f 3 7 4\nf 4 7 8\nf 1 5 3\nf 3 5 7\nf 2 4 6\nf 4 8 6\n";

// A body of that cube, `z` up and turned `turn` radians about the z axis.
std::string cubeBody(const std::string& name, const std::string& path, double z, double turn = 0) {
    return "    " + name + " is Physics3D.Bodies.RigidBody:\n        kinematics.local_transform.position.z: " +
           std::to_string(z) +
           "\n        kinematics.local_transform.rotation: Math.Quat.angleAxis(" + std::to_string(turn) +
           ", Math.Vec3.Z_AXIS())\n        m is Physics3D.Charges.ExternalTriMeshGeometry:\n            path: \"" +
           path + "\"\n";
}

TEST(MeshContacts, AConvexRockComesToRestOnAFloorOfOneTriangle) {
    KorvoZanTest::LoadedModel model(
        "T is Physics3D.System:\n"
        "    floor is Physics3D.Bodies.RigidBody:\n"
        "        t is Physics3D.Charges.TriMesh:\n"
        "            vertices: [Math.Vec3.fromXYZ(-5, -5, 0), Math.Vec3.fromXYZ(5, -5, 0), Math.Vec3.fromXYZ(0, 5, 0)]\n"
        "            indices: [0, 1, 2]\n"
        "    rock is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.local_transform.position.z: 0.5\n"
        "        v is Physics3D.Charges.ConvexMesh:\n"
        "            vertices: [Math.Vec3.fromXYZ(0, 0, 0), Math.Vec3.fromXYZ(1, 0, 0), Math.Vec3.fromXYZ(0, 1, 0), "
        "Math.Vec3.fromXYZ(0, 0, 1)]\n"
        "    kinematically_controlled: [floor]\n");
    model.step(180);
    const auto rock = model.body("rock");
    // On its face in the xy plane, which held it 0.5 up at the start.
    EXPECT_NEAR(rock->getPosition().z(), 0.0, 0.02);
    EXPECT_LT(std::abs(rock->getPosition().x()) + std::abs(rock->getPosition().y()), 0.1);
    EXPECT_LT(rock->getVelocity().length(), 0.05);
}

// Square on the other, or turned by 45 degrees so that no corner of either
// lies over the other's face and only crossing edges hold it.
TEST(MeshContacts, ACubeDroppedOnAnotherStaysOnIt) {
    KorvoTest::TempTree tree;
    const std::string path = tree.write("cube.obj", kCubeObj).string();
    for (double turn : {0.0, 0.7853981633974483}) {
        SCOPED_TRACE(turn);
        KorvoZanTest::LoadedModel model("T is Physics3D.System:\n" + cubeBody("base", path, 0) +
                                        cubeBody("top", path, 2, turn) + "    kinematically_controlled: [base]\n");
        model.step(180);
        const auto top = model.body("top");
        EXPECT_NEAR(top->getPosition().z(), 1.0, 0.01);
        EXPECT_LT(std::abs(top->getPosition().x()) + std::abs(top->getPosition().y()), 0.01);
        EXPECT_LT(top->getVelocity().length(), 0.01);
        EXPECT_LT(top->getAngularVelocity().length(), 0.01);
    }
}

// A quarter inside each other at the start, they are not thrown apart: the
// overlap they are loaded with is where their contact rests, so they stay
// as placed and stand still, the upper one carried by the lower.
TEST(MeshContacts, MeshBodiesLoadedInsideEachOtherStayAsPlacedAndAreNotThrown) {
    KorvoTest::TempTree tree;
    const std::string path = tree.write("cube.obj", kCubeObj).string();
    KorvoZanTest::LoadedModel model("T is Physics3D.System:\n"
                                    "    floor is Physics3D.Bodies.RigidBody:\n"
                                    "        shape is Physics3D.Charges.Box:\n"
                                    "            size: Math.Vec3.fromXYZ(10, 10, 1)\n"
                                    "        kinematics.local_transform.position.z: -0.5\n" +
                                    cubeBody("lower", path, 0.5) + cubeBody("upper", path, 1.25) +
                                    "    kinematically_controlled: [floor]\n");
    model.step(240);
    const auto lower = model.body("lower");
    const auto upper = model.body("upper");
    EXPECT_NEAR(lower->getPosition().z(), 0.5, 0.005);
    EXPECT_NEAR(upper->getPosition().z(), 1.25, 0.005);
    EXPECT_LT(std::hypot(upper->getPosition().x(), upper->getPosition().y()), 0.005);
    EXPECT_LT(upper->getVelocity().length(), 0.001);
    EXPECT_LT(lower->getVelocity().length(), 0.001);
}

}  // namespace
