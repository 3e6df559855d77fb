// Meshes from model text collide soundly with each other: a convex rock
// comes to rest on a floor of one triangle.

#include <gtest/gtest.h>

#include <string>

#include "korvo.zan/tests/MapperFixture.h"

namespace {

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

}  // namespace
