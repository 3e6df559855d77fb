// Terrain is ground that bodies rest on, wherever it is placed.

#include "Scene.h"
#include "zanTerrain/Terrain.h"

#include <gtest/gtest.h>

namespace {

using zan::ref_ptr;
using zan::Vec3;
using zanTerrain::Terrain;

// Where a box of half height 0.25 dropped at (x, y) comes to rest.
double restingHeight(zanSDK::Simulation& sim, double x, double y) {
    // The box starts with its centre at height 3, well above each surface used here, so it falls
    // freely before it lands.
    auto box = zanTest::box(sim, {0.25, 0.25, 0.25}, {x, y, 3});
    zanTest::step(sim, 240);
    // A box still falling or bouncing would give a meaningless height, so rest is checked before
    // the height is read.
    EXPECT_NEAR(box->getVelocity().length(), 0, 1e-3);
    return box->getPosition().z();
}

TEST(Terrain, BoxRestsOnATerrainPlacedOnItsOwn) {
    auto sim = zanTest::simulation();
    ref_ptr<Terrain> terrain = new Terrain(10, 10, 1.0, 2.0);
    terrain->getGeometry()->setLocalTransform(zan::AffineMatrix4x4::translate(Vec3(0, 0, 0.5)));
    sim->add(terrain.get());
    // The surface lies at 0.5 and the box's half height is 0.25, so its centre rests at 0.75.
    EXPECT_NEAR(restingHeight(*sim, 1.2, -0.7), 0.75, 1e-3);
}

TEST(Terrain, BoxRestsOnATerrainCarriedByAKinematicBody) {
    auto sim = zanTest::simulation();
    ref_ptr<Terrain> terrain = new Terrain(8, 6, 0.5, 1.0);
    sim->add(terrain.get());
    ref_ptr<zan::RigidBody> ground = new zan::RigidBody("ground_RigidBody");
    // The geometry now follows the body's frame: lowered by 1, it bears the box's centre at -1 +
    // 0.25 = -0.75.
    ASSERT_TRUE(ground->add(terrain->getGeometry(), false));
    ground->setLocalTransform(zan::AffineMatrix4x4::translate(Vec3(0, 0, -1)));
    ground->setMotionControl(2);
    sim->add(ground.get());
    EXPECT_NEAR(restingHeight(*sim, 0, 0), -0.75, 1e-3);
    // Taking the terrain out of the simulation must not take its geometry from the body that
    // carries it.
    sim->remove(terrain.get());
    EXPECT_EQ(terrain->getGeometry()->getRigidBody(), ground.get());
}

TEST(Terrain, RaisedGroundCarriesTheBoxHigher) {
    auto sim = zanTest::simulation();
    ref_ptr<Terrain> terrain = new Terrain(4, 4, 1.0, 1.0);
    // Four cells a side have five grid points, hence the inclusive bounds; raising all 25 keeps
    // the surface flat at 0.4, and the box rests at 0.4 + 0.25 = 0.65.
    for (std::size_t i = 0; i <= 4; ++i)
        for (std::size_t j = 0; j <= 4; ++j) ASSERT_TRUE(terrain->setHeight(i, j, 0.4));
    EXPECT_EQ(terrain->getHeight(2, 3), 0.4);
    sim->add(terrain.get());
    EXPECT_NEAR(restingHeight(*sim, 0, 0), 0.65, 1e-3);
}

TEST(Terrain, FindAllListsTheTerrainsOfASimulationInOrder) {
    auto sim = zanTest::simulation();
    ref_ptr<Terrain> a = new Terrain(2, 2, 1, 1);
    ref_ptr<Terrain> b = new Terrain(2, 2, 1, 1);
    // Terrains that exist but have not been added are not listed.
    EXPECT_TRUE(Terrain::findAll(sim.get()).empty());
    sim->add(a.get());
    sim->add(b.get());
    EXPECT_EQ(Terrain::findAll(sim.get()), (zan::Vector<Terrain*>{a.get(), b.get()}));
    EXPECT_TRUE(Terrain::findAll(nullptr).empty());
}

TEST(Terrain, UnusableGridCollidesWithNothing) {
    auto sim = zanTest::simulation();
    ref_ptr<Terrain> terrain = new Terrain(0, 3, 1.0, 1.0);
    EXPECT_FALSE(terrain->getHeightField()->isValid());
    EXPECT_FALSE(terrain->setHeight(0, 0, 1));
    sim->add(terrain.get());
    auto box = zanTest::box(*sim, {0.25, 0.25, 0.25}, {0, 0, 1});
    zanTest::step(*sim, 60);
    // Ground at height 0 would have stopped the centre at 0.25, so a negative height shows that
    // the box fell through.
    EXPECT_LT(box->getPosition().z(), 0);
}

} // namespace
