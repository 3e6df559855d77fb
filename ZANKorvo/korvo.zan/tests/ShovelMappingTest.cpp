// Terrain shovels from model text: one engine shovel on the shovel's body,
// with the edges and direction the model gives, in every terrain of the
// simulation.

#include "bundles/Math/Math.h"
#include "bundles/Terrain/Terrain.h"
#include "korvo.runtime/tests/LogCapture.h"
#include "korvo.zan/tests/MapperFixture.h"
#include "zanTerrain/Terrain.h"

namespace {

using KorvoZanTest::MapperFixture;
namespace P3 = Korvo::Physics3D;

// Two bodies, two shovels and two terrains. `shovel` sets its cutting direction and `scraper`
// keeps the defaults, and neither sets an edge. The text ends inside the system with a newline, so
// a test can append a further member at the same indentation.
const char* kExcavator =
    "Test is Physics3D.System:\n"
    "    bucket is Physics3D.Bodies.RigidBody:\n"
    "        box is Physics3D.Charges.Box\n"
    "    blade is Physics3D.Bodies.RigidBody:\n"
    "        box is Physics3D.Charges.Box\n"
    "    shovel is Terrain.Shovel:\n"
    "        body: bucket\n"
    "        cutting_direction: Math.Vec3.fromXYZ(0, 0, -1)\n"
    "    scraper is Terrain.Shovel:\n"
    "        body: blade\n"
    "    ground is Terrain.Terrain\n"
    "    pit is Terrain.Terrain:\n"
    "        num_elements_x: 20\n";

// Maps shovels one at a time by calling the mapper directly, after the test has chosen how many
// terrains the simulation holds.
class ShovelMapping : public MapperFixture {
protected:
    // The bodies of the system tree, and an engine terrain for each of the
    // first `terrains` model terrains, in the simulation.
    void mapWithTerrains(std::size_t terrains) {
        // The bodies come first, as mapping a shovel looks up the engine body of the model's body
        // and makes no shovel without it.
        mapSystemTree(std::dynamic_pointer_cast<P3::System>(root));
        for (const char* name : {"ground", "pit"}) {
            // Stops at the number asked for: 0 makes no terrain, 1 makes the ground alone, 2 makes
            // both.
            if (engineTerrains.size() == terrains) break;
            auto terrain = get<Korvo::Terrain::Terrain>(name);
            engineTerrains.push_back(new zanTerrain::Terrain(terrain->num_elements_x(), terrain->num_elements_y(),
                                                             terrain->element_size(), terrain->max_depth()));
            // mapShovel is given just the shovel, so it finds the terrains through the simulation.
            simulation->add(engineTerrains.back().get());
        }
    }

    void mapShovel(const char* name) { mapper->mapShovel(*get<Korvo::Terrain::Shovel>(name)); }

    // In the order of the names above: index 0 is the ground, index 1 the pit.
    std::vector<zan::ref_ptr<zanTerrain::Terrain>> engineTerrains;
};

TEST_F(ShovelMapping, OneShovelDigsInEveryTerrain) {
    load(kExcavator);
    mapWithTerrains(2);
    // The capture starts after the bodies and terrains are mapped, so it holds what mapping the
    // shovel logs and nothing earlier.
    Korvo::Testing::LogCapture log;
    mapShovel("shovel");
    EXPECT_TRUE(log.lines().empty());
    ASSERT_EQ(engineTerrains[0]->getShovels().size(), 1u);
    zanTerrain::Shovel* shovel = engineTerrains[0]->getShovels()[0].get();
    EXPECT_EQ(engineTerrains[1]->getShovels().size(), 1u);
    EXPECT_EQ(engineTerrains[1]->getShovels()[0].get(), shovel) << "the terrains share the one shovel";
    EXPECT_EQ(shovel->getRigidBody(), mapper->lookupZanRigidBody(get<P3::Bodies::RigidBody>("bucket")).get());
    EXPECT_EQ(shovel->getBase(), nullptr);
    // The model's edges and direction, untransformed.
    EXPECT_EQ(shovel->getTopEdge(), zan::Line(zan::Vec3(0, -0.5, 0.5), zan::Vec3(0, 0.5, 0.5)));
    // The model sets no edges, so these are the defaults: each 1 long along y, from -0.5 to 0.5,
    // the top edge at z = 0.5 and the cutting edge at x = 0.5.
    EXPECT_EQ(shovel->getCuttingEdge(), zan::Line(zan::Vec3(0.5, -0.5, 0), zan::Vec3(0.5, 0.5, 0)));
    EXPECT_EQ(shovel->getCuttingDirection(), zan::Vec3(0, 0, -1));
    EXPECT_TRUE(errors().empty());

    mapShovel("scraper");
    // The second shovel is added behind the first and does not replace it.
    ASSERT_EQ(engineTerrains[0]->getShovels().size(), 2u);
    EXPECT_NE(engineTerrains[0]->getShovels()[1].get(), shovel) << "each shovel member is a shovel of its own";
}

TEST_F(ShovelMapping, WithoutTerrainTheShovelGoesNowhere) {
    load(kExcavator);
    // The bodies are mapped all the same, so the lack of a terrain is the one reason for the
    // warning.
    mapWithTerrains(0);
    Korvo::Testing::LogCapture log;
    mapShovel("shovel");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"warning|No terrains found to add shovel to!"});
}

TEST_F(ShovelMapping, AShovelOnAnUnmappedBodyIsNotMade) {
    // An unassigned body is the shovel's own, which no system maps.
    load(std::string(kExcavator) + "    loose is Terrain.Shovel\n");
    // Both terrains are there, so the missing body alone keeps the shovel from being made.
    mapWithTerrains(2);
    Korvo::Testing::LogCapture log;
    mapShovel("loose");
    EXPECT_EQ(log.errors(),
              std::vector<std::string>{"Internal error: Shovel body not found - shovel can't be added to terrain."});
    EXPECT_TRUE(engineTerrains[0]->getShovels().empty());
    // The failure goes to the log as an internal error and is not reported as an error of the
    // model.
    EXPECT_TRUE(errors().empty());
}

TEST(ShovelLoaded, EveryTerrainOfTheModelGetsTheShovelsThroughTheLoadingApi) {
    KorvoZanTest::LoadedModel model(kExcavator);
    auto ground = model.mapper().getZanTerrainFor(model.get<Korvo::Terrain::Terrain>("ground"));
    auto pit = model.mapper().getZanTerrainFor(model.get<Korvo::Terrain::Terrain>("pit"));
    ASSERT_TRUE(ground);
    ASSERT_TRUE(pit);
    // The size is asserted before the elements are read. The model text names `shovel` before
    // `scraper`, so the order checked below is not that of the text.
    ASSERT_EQ(ground->getShovels().size(), 2u);
    EXPECT_EQ(pit->getShovels().size(), 2u);
    // In member order: "scraper" before "shovel".
    EXPECT_EQ(ground->getShovels()[0]->getRigidBody(), model.body("blade").get());
    EXPECT_EQ(ground->getShovels()[1]->getRigidBody(), model.body("bucket").get());
    // Both terrains hold the same shovel object, as when the shovels are mapped one by one.
    EXPECT_EQ(pit->getShovels()[0], ground->getShovels()[0]);
}

}  // namespace
