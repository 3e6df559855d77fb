// Collision groups on the engine geometries of their systems, bodies and
// geometries, and disabled pairs in the simulation's collision space.

#include "korvo.zan/tests/MapperFixture.h"

namespace {

using KorvoZanTest::Access;
using KorvoZanTest::MapperFixture;

// Two group names meet on `two.a`, which is listed under both `bodies` and `everything`, while
// `two.b` is listed nowhere. `Inner` declares a pair of its own, so disabled pairs exist at two
// levels of the tree. `plain` is a system with nothing in it, given as a group member.
const char* kGroups =
    "Block is Physics3D.Bodies.RigidBody:\n"
    "    a is Physics3D.Charges.Box\n"
    "    b is Physics3D.Charges.Sphere\n"
    "Inner is Physics3D.System:\n"
    "    block is Block\n"
    "    apart is Simulation.DisableCollisionPair:\n"
    "        group1: first\n"
    "        group2: second\n"
    "    first is Simulation.CollisionGroup\n"
    "    second is Simulation.CollisionGroup\n"
    "Test is Physics3D.System:\n"
    "    one is Block\n"
    "    two is Block\n"
    "    inner is Inner\n"
    "    loose is Physics3D.Charges.Box\n"
    "    plain is Physics.System\n"
    "    bodies is Simulation.CollisionGroup:\n"
    "        bodies: [one]\n"
    "        geometries: [two.a, loose]\n"
    "        systems: [plain]\n"
    "    everything is Simulation.CollisionGroup:\n"
    "        systems: [inner]\n"
    "        geometries: [two.a]\n"
    "    apart is Simulation.DisableCollisionPair:\n"
    "        group1: bodies\n"
    "        group2: everything\n";

class CollisionGroups : public MapperFixture {
protected:
    // Loading sets `root`, so it has to come before the cast and the mapping. The groups and pairs
    // are left to each test to apply.
    void SetUp() override {
        load(kGroups);
        mapSystemTree(std::dynamic_pointer_cast<Korvo::Physics3D::System>(root));
    }
    // Resolves a model path such as "inner.block.a" to its object, then to its engine geometry,
    // and copies out the names in the order the group set gives them. Comparisons with the result
    // therefore depend on order.
    std::vector<std::string> groupsOf(const char* geometry) const {
        std::vector<std::string> names;
        for (const auto& name : Access::geometryOf(*mapper, get<Korvo::Core::Object>(geometry))
                                    ->getGroupSet()
                                    ->getNames()) {
            names.push_back(name.str());
        }
        return names;
    }
    using Names = std::vector<std::string>;
};

TEST_F(CollisionGroups, ReachTheGeometriesOfTheirBodiesGeometriesAndSystems) {
    mapper->mapCollisionGroup(*get<Korvo::Simulation::CollisionGroup>("bodies"));
    mapper->mapCollisionGroup(*get<Korvo::Simulation::CollisionGroup>("everything"));
    // The engine's group name is the full model path, root name included.
    EXPECT_EQ(groupsOf("one.a"), Names{"Test.bodies"});
    EXPECT_EQ(groupsOf("one.b"), Names{"Test.bodies"});
    // One geometry in two groups belongs to both.
    EXPECT_EQ(groupsOf("two.a"), (Names{"Test.bodies", "Test.everything"}));
    // Naming `two.a` as a geometry marks that shape alone, not the other shape of the same body.
    EXPECT_EQ(groupsOf("two.b"), Names{});
    // Listing a system reaches down through its bodies to their shapes: `inner`, then `block`,
    // then `a` and `b`.
    EXPECT_EQ(groupsOf("inner.block.a"), Names{"Test.everything"});
    EXPECT_EQ(groupsOf("inner.block.b"), Names{"Test.everything"});
    // A geometry of the system itself has no body to be found on.
    EXPECT_EQ(groupsOf("loose"), Names{});
}

TEST_F(CollisionGroups, DisabledPairsOfSubsystemsComeFirst) {
    // One call on the root also finds the pair declared inside `inner`. No group has been mapped
    // here: pairs are recorded by name, whether or not a geometry carries it.
    mapper->disableCollisionPairs(*root);
    const auto pairs = simulation->getSpace()->findDisabledCollisionsState().getDisabledNames();
    // Stops the test here on a wrong count, since the lines below index both entries.
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0], std::make_pair(zan::Name("Test.inner.first"), zan::Name("Test.inner.second")));
    EXPECT_EQ(pairs[1], std::make_pair(zan::Name("Test.bodies"), zan::Name("Test.everything")));
}

class CollisionGroupMapping : public MapperFixture {};

// The two cubes start at the same height over the slab, 2 m apart so that they cannot touch each
// other; only their group differs.
TEST_F(CollisionGroupMapping, ABoxFallsThroughAFloorOfAGroupItMayNotTouch) {
    load("Block is Physics3D.Bodies.RigidBody:\n"
         "    cube is Physics3D.Charges.Box:\n"
         "        size: Math.Vec3.fromXYZ(0.4, 0.4, 0.4)\n"
         "Test is Physics3D.System:\n"
         "    floor is Physics3D.Bodies.RigidBody:\n"
         "        slab is Physics3D.Charges.Box:\n"
         "            size: Math.Vec3.fromXYZ(4, 4, 0.2)\n"
         "    held is Block:\n"
         "        kinematics.local_transform.position: Math.Vec3.fromXYZ(-1, 0, 0.5)\n"
         "    ghost is Block:\n"
         "        kinematics.local_transform.position: Math.Vec3.fromXYZ(1, 0, 0.5)\n"
         "    ground is Simulation.CollisionGroup:\n"
         "        bodies: [floor]\n"
         "    ghosts is Simulation.CollisionGroup:\n"
         "        bodies: [ghost]\n"
         "    apart is Simulation.DisableCollisionPair:\n"
         "        group1: ground\n"
         "        group2: ghosts\n");
    mapSystemTree(std::dynamic_pointer_cast<Korvo::Physics3D::System>(root));
    // The model does not list the floor as kinematically controlled, so it is set here; as a
    // dynamic body it would fall too. It must already be mapped to be found.
    mapper->setMotionControl(Korvo::Core::Any(root->getObject("floor")));
    // Mapping puts the group names on the geometries, and the disabled pair then refers to those
    // names, so the ghost passes through only with both.
    mapper->mapCollisionGroup(*get<Korvo::Simulation::CollisionGroup>("ground"));
    mapper->mapCollisionGroup(*get<Korvo::Simulation::CollisionGroup>("ghosts"));
    mapper->disableCollisionPairs(*root);
    step(60);
    auto z = [&](const char* body) {
        return mapper->lookupZanRigidBody(get<Korvo::Physics3D::Bodies::RigidBody>(body))->getPosition().z();
    };
    // The slab is 0.2 thick about z = 0, so its top is at 0.1; half the cube's edge of 0.4 adds
    // 0.2, giving 0.3.
    EXPECT_NEAR(z("held"), 0.3, 0.01);
    // The slab's underside is at -0.1, so a cube centred below -0.3 has left it entirely; -0.5 is
    // well past that.
    EXPECT_LT(z("ghost"), -0.5);
}

}  // namespace
