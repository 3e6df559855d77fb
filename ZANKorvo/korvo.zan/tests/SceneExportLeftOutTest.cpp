// What model text cannot hold of a scene: a terrain comes back as a terrain
// that bodies land on as before, and whatever else the export leaves out is
// named in one warning of the export.

#include <gtest/gtest.h>

#include <string>

#include "korvo.bundle/tests/TempTree.h"
#include "korvo.zan/export/ZanToKorvoMapper.h"
#include "SceneExportFixture.h"
#include "zanSDK/Simulation.h"
#include "zanTerrain/Terrain.h"

namespace {

using KorvoZan::ZanToKorvoMapper;
using KorvoZan::ZanToKorvoTrimeshMode;
using KorvoZanTest::expectNear;
using KorvoZanTest::ReloadedScene;

// A model loaded onto a simulation of its own.
struct Loaded {
    explicit Loaded(const std::string& text)
        : result(KorvoZan::load_korvo_string(simulation.get(), text, std::string(KORVO_SOURCE_DIR) + "/bundles")) {
        EXPECT_TRUE(result.errors().empty()) << text;
        simulation->add(result.assembly());
    }
    std::string exported() const {
        return ZanToKorvoMapper(simulation.get(), ZanToKorvoTrimeshMode::INLINE, 17).assemblyToKorvo(result.assembly());
    }

    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    KorvoZan::Result result;
};

// The records of a log that tell what an export left out.
std::string leftOut(const std::string& log) {
    std::string found;
    for (std::size_t start = 0; (start = log.find("[warning] The export of", start)) != std::string::npos;) {
        const std::size_t end = log.find('\n', start);
        found += log.substr(start, end - start + 1);
        start = end;
    }
    return found;
}

// A turned terrain in a system placed off the origin, and a crate above it:
// the export loads again, with the same grid in the same place, and the
// crate falls onto it and comes to rest as on the first.
TEST(SceneExportLeftOut, ATerrainComesBackAsATerrainThatBodiesLandOn) {
    Loaded original("T is Physics3D.System:\n"
                    "    local_transform.position: Math.Vec3.fromXYZ(1, 2, 0.5)\n"
                    "    ground is Terrain.Terrain:\n"
                    "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0.3, 0, -0.2)\n"
                    "        kinematics.local_transform.rotation: Math.Quat.angleAxis(0.2, Math.Vec3.Z_AXIS())\n"
                    "        num_elements_x: 20\n"
                    "        num_elements_y: 10\n"
                    "        element_size: 0.5\n"
                    "        max_depth: 1.5\n"
                    "    crate is Physics3D.Bodies.RigidBody:\n"
                    "        kinematics.local_transform.position.z: 1\n"
                    "        shape is Physics3D.Charges.Box:\n"
                    "            size: Math.Vec3.fromXYZ(0.5, 0.5, 0.5)\n");
    KorvoTest::LogCapture log;
    const std::string text = original.exported();
    EXPECT_EQ(leftOut(log.text()), "");
    ReloadedScene reloaded(text);
    const auto terrains = zanTerrain::Terrain::findAll(reloaded.simulation.get());
    ASSERT_EQ(terrains.size(), 1u) << text;
    EXPECT_EQ(terrains[0]->getCountX(), 20u);
    EXPECT_EQ(terrains[0]->getCountY(), 10u);
    EXPECT_EQ(terrains[0]->getElementSize(), 0.5);
    EXPECT_EQ(terrains[0]->getMaximumDepth(), 1.5);
    const zanTerrain::Terrain* first = zanTerrain::Terrain::findAll(original.simulation.get())[0];
    expectNear(terrains[0]->getGeometry()->getTransform(), first->getGeometry()->getTransform(), "terrain");

    const zan::RigidBody* crate = original.result.assembly()->getRigidBody("T.crate");
    const zan::RigidBody* again = reloaded.body("T_crate");
    ASSERT_TRUE(crate && again) << text;
    for (int i = 0; i < 60; ++i) {
        original.simulation->stepForward();
        reloaded.simulation->stepForward();
    }
    // On the surface, 0.3 m up, after a fall of a metre.
    EXPECT_NEAR(crate->getPosition().z(), 0.3 + 0.25, 0.02);
    expectNear(again->getPosition(), crate->getPosition(), "crate after 1 s");
}

// A sub-assembly, a kinematic lock, a body thrown, a dug terrain with a
// shovel, a hinge with slack: one warning names each, and the text loads
// without them.
TEST(SceneExportLeftOut, OneWarningNamesEverythingTheExportLeavesOut) {
    Loaded original("Leg is Physics3D.System:\n"
                    "    foot is Physics3D.Bodies.RigidBody:\n"
                    "        shape is Physics3D.Charges.Sphere\n"
                    "T is Physics3D.System:\n"
                    "    left is Leg\n"
                    "    a is Physics3D.Bodies.RigidBody:\n"
                    "        box is Physics3D.Charges.Box\n"
                    "    b is Physics3D.Bodies.RigidBody:\n"
                    "        kinematics.local_transform.position.x: 1.5\n"
                    "        box is Physics3D.Charges.Box\n"
                    "    weld is Physics.KinematicLock:\n"
                    "        bodies: [a, b]\n"
                    "    thrown is Physics3D.Bodies.RigidBody:\n"
                    "        kinematics.local_transform.position.z: 3\n"
                    "        kinematics.linear_velocity: Math.Vec3.fromXYZ(0, 1, 0)\n"
                    "        box is Physics3D.Charges.Box\n"
                    "    bucket is Physics3D.Bodies.RigidBody:\n"
                    "        kinematics.local_transform.position.z: 1\n"
                    "        box is Physics3D.Charges.Box\n"
                    "    shovel is Terrain.Shovel:\n"
                    "        body: bucket\n"
                    "    ground is Terrain.Terrain\n"
                    "    pivot is Physics3D.Charges.MateConnector\n"
                    "    door is Physics3D.Bodies.RigidBody:\n"
                    "        box is Physics3D.Charges.Box\n"
                    "        axle is Physics3D.Charges.MateConnector\n"
                    "    loose is Physics3D.Interactions.Hinge:\n"
                    "        charges: [pivot, door.axle]\n"
                    "        slack is Physics3D.Interactions.Slack.ConstantHingeSlack:\n"
                    "            along_normal is Physics.Interactions.Slack.ConstantDistanceSlack:\n"
                    "                distance: 0.05\n");
    zanTerrain::Terrain::findAll(original.simulation.get())[0]->setHeight(3, 4, -0.1);
    KorvoTest::LogCapture log;
    const std::string text = original.exported();
    EXPECT_EQ(leftOut(log.text()),
              "[warning] The export of T leaves out what model text does not hold: the surface heights of terrain "
              "T.ground; the shovel of terrain T.ground on body T.bucket; sub-assembly T.left; kinematic lock T.weld "
              "of T.a, T.b; the velocity of body T.thrown; the slack of joint T.loose\n");
    ReloadedScene reloaded(text);
    EXPECT_EQ(zanTerrain::Terrain::findAll(reloaded.simulation.get()).size(), 1u);
}

}  // namespace
