// Contact geometries from model text: every kind with its shape, placement,
// collision switch and material, in the fixed order of kinds; materials;
// geometries around cached shapes. The mesh errors are in ErrorReportTest.cpp.

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "korvo.bundle/tests/TempTree.h"
#include "korvo.zan/tests/MapperFixture.h"
#include "korvo.zan/tests/SteppedModel.h"
#include "zanCollide/Box.h"
#include "zanCollide/Capsule.h"
#include "zanCollide/Cylinder.h"
#include "zanCollide/Sphere.h"
#include "zanCollide/Trimesh.h"

namespace {

using KorvoZanTest::Access;
using KorvoZanTest::MapperFixture;
namespace Bodies = Korvo::Physics3D::Bodies;
namespace Charges = Korvo::Physics3D::Charges;

// The corners of a unit tetrahedron, pasted into the model text for both the indexed mesh and the
// hull. Their order matters: a_mesh counts them from 0, and the OBJ file in SetUp lists the same
// points in the same order with faces counted from 1, so its face "1 3 2" is the triangle 0, 2, 1
// here.
const char* kVertices =
    "[Math.Vec3.fromXYZ(0, 0, 0), Math.Vec3.fromXYZ(1, 0, 0), Math.Vec3.fromXYZ(0, 1, 0), Math.Vec3.fromXYZ(0, 0, 1)]";

// One body holding a geometry of every kind under test. The members are declared, and named a_ to
// g_, in the reverse of the order the mapper is expected to give, so a mapper that followed
// declaration or alphabetical order would fail. SetUp only loads the model; each test starts the
// mapping itself, through the whole system or through the body alone.
class Geometries : public MapperFixture {
protected:
    // The OBJ file has to be written before the model text is put together, since its path becomes
    // part of the text.
    void SetUp() override {
        // A unit tetrahedron as an OBJ file of the test's own.
        mesh = tree.write("tetrahedron.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n").string();
        // Steel is a type beside Test, and the member steel is an instance of it. Only g_box
        // refers to that member and only f_can switches its collisions off; the other geometries
        // keep their defaults, which gives the tests something to compare with.
        load(std::string("Steel is Physics.Charges.ElasticMaterial:\n"
                         "    density: 7800\n"
                         "    youngs_modulus: 2e11\n"
                         "Test is Physics3D.System:\n"
                         "    steel is Steel\n"
                         "    body is Physics3D.Bodies.RigidBody:\n"
                         "        a_mesh is Physics3D.Charges.TriMesh:\n"
                         "            vertices: ") +
             kVertices +
             "\n"
             "            indices: [0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3]\n"
             "        b_hull is Physics3D.Charges.ConvexMesh:\n"
             "            vertices: " +
             kVertices +
             "\n"
             "        c_file is Physics3D.Charges.ExternalTriMeshGeometry:\n"
             "            path: \"" +
             mesh +
             "\"\n"
             "            scale: Math.Vec3.fromXYZ(1, 2, 1)\n"
             "        d_ball is Physics3D.Charges.Sphere:\n"
             "            radius: 0.25\n"
             "        e_pill is Physics3D.Charges.Capsule:\n"
             "            radius: 0.1\n"
             "            height: 0.7\n"
             "        f_can is Physics3D.Charges.Cylinder:\n"
             "            radius: 0.3\n"
             "            height: 0.9\n"
             "            enable_collisions: false\n"
             "        g_box is Physics3D.Charges.Box:\n"
             "            size: Math.Vec3.fromXYZ(2, 4, 6)\n"
             "            material: steel\n"
             "            local_transform.position: Math.Vec3.fromXYZ(1, 2, 3)\n"
             "            local_transform.rotation: Math.Quat.angleAxis(0.5, Math.Vec3.Z_AXIS())\n");
    }

    // A member rather than a local of SetUp, so that it lives on into the test body, where the
    // mapping takes place: the model knows the file only by its path.
    KorvoTest::TempTree tree;
    // The path of the OBJ file, not a mesh. The shape test below has a local of the same name that
    // hides it.
    std::string mesh;
};

TEST_F(Geometries, EveryKindComesInTheFixedOrderOfKindsWithItsShape) {
    auto system = std::dynamic_pointer_cast<Korvo::Physics3D::System>(root);
    mapSystemTree(system);
    zan::RigidBodyRef body = mapper->lookupZanRigidBody(get<Bodies::RigidBody>("body"));
    ASSERT_TRUE(body);
    EXPECT_TRUE(errors().empty());
    std::vector<std::string> names;
    for (const auto& geometry : body->getGeometries()) {
        names.push_back(geometry->getName().str());
    }
    // Box, cylinder, capsule, sphere, mesh file, hull, mesh: the indices 0 to 6 used on g below
    // rely on this order.
    EXPECT_EQ(names, (std::vector<std::string>{"Test.body.g_box", "Test.body.f_can", "Test.body.e_pill",
                                               "Test.body.d_ball", "Test.body.c_file", "Test.body.b_hull",
                                               "Test.body.a_mesh"}));
    const auto& g = body->getGeometries();
    auto* box = dynamic_cast<zanCollide::Box*>(g[0]->getShape());
    ASSERT_NE(box, nullptr);
    // The model's size gives full edge lengths and the engine's box holds half of them: 2, 4, 6
    // becomes 1, 2, 3.
    EXPECT_EQ(box->getHalfExtents(), zan::Vec3(1, 2, 3));
    auto* can = dynamic_cast<zanCollide::Cylinder*>(g[1]->getShape());
    ASSERT_NE(can, nullptr);
    EXPECT_EQ(std::make_pair(can->getRadius(), can->getHeight()), std::make_pair(0.3, 0.9));
    auto* pill = dynamic_cast<zanCollide::Capsule*>(g[2]->getShape());
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(std::make_pair(pill->getRadius(), pill->getHeight()), std::make_pair(0.1, 0.7));
    auto* ball = dynamic_cast<zanCollide::Sphere*>(g[3]->getShape());
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->getRadius(), 0.25);
    // The file's mesh is scaled along its own y axis.
    auto* file = dynamic_cast<zanCollide::Trimesh*>(g[4]->getShape());
    ASSERT_NE(file, nullptr);
    zan::Vec3 highest;
    for (const auto& v : file->getVertices()) {
        highest = v.y() > highest.y() ? v : highest;
    }
    // The scale 1, 2, 1 takes the file's point (0, 1, 0) to (0, 2, 0). No other corner has a y
    // above 0, so the order in which the engine keeps the vertices doesn't matter.
    EXPECT_EQ(highest, zan::Vec3(0, 2, 0));
    // For the hull only the presence of a shape is checked, not its class or its corners.
    EXPECT_NE(g[5]->getShape(), nullptr);
    auto* mesh = dynamic_cast<zanCollide::Trimesh*>(g[6]->getShape());
    ASSERT_NE(mesh, nullptr);
    // The twelve indices of a_mesh, taken in threes.
    EXPECT_EQ(mesh->getNumTriangles(), 4u);
}

TEST_F(Geometries, PlacementCollisionSwitchAndMaterialAreSet) {
    mapSystemTree(std::dynamic_pointer_cast<Korvo::Physics3D::System>(root));
    zanCollide::GeometryRef box = Access::geometryOf(*mapper, get<Charges::Box>("body.g_box"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->getFrame()->getLocalTranslate(), zan::Vec3(1, 2, 3));
    // A turn of 0.5 rad about z as a quaternion in the order x, y, z, w, hence the sine and cosine
    // of half the angle, 0.25.
    EXPECT_EQ(box->getFrame()->getLocalRotate(), zan::Quat(0, 0, std::sin(0.25), std::cos(0.25)));
    EXPECT_TRUE(box->getEnableCollisions());
    ASSERT_NE(box->getMaterial(), nullptr);
    // The engine material is named after the member's path in the model, not after its type Steel.
    // The density and modulus below are set on the type and reach the material through the
    // instance.
    EXPECT_EQ(box->getMaterial()->getName().str(), "Test.steel");
    EXPECT_EQ(box->getMaterial()->getBulkMaterial()->getDensity(), 7800);
    EXPECT_EQ(box->getMaterial()->getBulkMaterial()->getYoungsModulus(), 2e11);
    // The material is also registered with the simulation under the same name, not just attached
    // to the box.
    EXPECT_NE(simulation->getMaterialManager()->getMaterial("Test.steel"), nullptr);
    zanCollide::GeometryRef can = Access::geometryOf(*mapper, get<Charges::Cylinder>("body.f_can"));
    EXPECT_FALSE(can->getEnableCollisions());
    // A material left at its declared default is no engine material.
    EXPECT_EQ(can->getMaterial(), nullptr);
}

// mapObjectGeometries returns what that call has newly mapped, not everything the body has. The
// second call therefore gives an empty list, while the mapper's own count stays at seven.
TEST_F(Geometries, AreMappedOnceEvenWhenAskedAgain) {
    auto body = get<Bodies::RigidBody>("body");
    EXPECT_EQ(mapper->mapObjectGeometries(*body).size(), 7u);
    EXPECT_TRUE(mapper->mapObjectGeometries(*body).empty());
    EXPECT_EQ(Access::geometryCount(*mapper), 7u);
}

// Has no model of its own: each test loads the text it needs.
class GeometryMapping : public MapperFixture {};

// The member second refers to the object that first declares, so the mapper has to tell geometries
// apart by object and not by member name.
TEST_F(GeometryMapping, OneGeometryUnderTwoMemberNamesIsMappedOnce) {
    load("Test is Physics3D.Bodies.RigidBody:\n"
         "    first is Physics3D.Charges.Sphere\n"
         "    second is Physics3D.Charges.Sphere: first\n");
    EXPECT_EQ(mapper->mapObjectGeometries(*root).size(), 1u);
}

// The box is declared inside a material, and the body itself names it only as an array element.
// Neither way leads the mapper to it.
TEST_F(GeometryMapping, AGeometryHeldOnlyInAnArrayIsNotMapped) {
    load("Test is Physics3D.Bodies.RigidBody:\n"
         "    store is Physics.Charges.Material:\n"
         "        spare is Physics3D.Charges.Box\n"
         "    boxes is Physics3D.Charges.Box[]: [store.spare]\n");
    EXPECT_TRUE(mapper->mapObjectGeometries(*root).empty());
}

// Of the three materials only wood and soft count: plain sets nothing, so c is left without an
// engine material. The boxes a and b must share one engine material, not hold two equal ones,
// which is why their pointers are compared.
TEST_F(GeometryMapping, MaterialsAreMappedOncePerObjectAndDefaultsNever) {
    load("Test is Physics3D.System:\n"
         "    wood is Physics.Charges.Material:\n"
         "        density: 600\n"
         "    plain is Physics.Charges.Material\n"
         "    soft is Physics.Charges.ElastoPlasticDeformationMaterial:\n"
         "        density: 900\n"
         "        youngs_modulus: 1e6\n"
         "    body is Physics3D.Bodies.RigidBody:\n"
         "        a is Physics3D.Charges.Box:\n"
         "            material: wood\n"
         "        b is Physics3D.Charges.Box:\n"
         "            material: wood\n"
         "        c is Physics3D.Charges.Box:\n"
         "            material: plain\n"
         "        d is Physics3D.Charges.Box:\n"
         "            material: soft\n");
    mapSystemTree(std::dynamic_pointer_cast<Korvo::Physics3D::System>(root));
    EXPECT_EQ(Access::materialCount(*mapper), 2u);
    auto a = Access::geometryOf(*mapper, get<Charges::Box>("body.a"));
    auto b = Access::geometryOf(*mapper, get<Charges::Box>("body.b"));
    EXPECT_EQ(a->getMaterial()->getBulkMaterial()->getDensity(), 600);
    EXPECT_EQ(a->getMaterial(), b->getMaterial());
    EXPECT_EQ(Access::geometryOf(*mapper, get<Charges::Box>("body.c"))->getMaterial(), nullptr);
    auto soft = Access::geometryOf(*mapper, get<Charges::Box>("body.d"))->getMaterial();
    EXPECT_EQ(soft->getBulkMaterial()->getYoungsModulus(), 1e6);
    EXPECT_EQ(soft->getBulkMaterial()->getDensity(), 900);
}

// mapObjectGeometries is called directly, without the mapSystemTree that the test above uses to
// get its materials. It doesn't map wood on its own; the box is still mapped, its material stays
// null and no error is reported.
TEST_F(GeometryMapping, AGeometryWhoseMaterialWasNotMappedKeepsTheDefault) {
    load("Test is Physics3D.Bodies.RigidBody:\n"
         "    wood is Physics.Charges.Material:\n"
         "        density: 600\n"
         "    a is Physics3D.Charges.Box:\n"
         "        material: wood\n");
    auto geometries = mapper->mapObjectGeometries(*root);
    ASSERT_EQ(geometries.size(), 1u);
    EXPECT_EQ(geometries[0]->getMaterial(), nullptr);
    EXPECT_TRUE(errors().empty());
}

// Two boxes name the same cached shape, one plain trimesh geometry another.
class CachedShapes : public MapperFixture {
protected:
    // The shapes go into the cache before the text is built, because the text quotes their uuids.
    // The member first also carries a uuid annotation that is a number, and unknown names a uuid
    // that was never cached; neither may add a geometry.
    void SetUp() override {
        cache = std::make_shared<KorvoZan::ZanCache>();
        boxShape = new zanCollide::Box(zan::Vec3(0.5, 0.5, 0.5));
        // A sphere stands behind the TriMeshGeometry member. The tests recognise it by its
        // pointer, so it also shows that the cached shape is used as it is, whatever kind the
        // model declares.
        meshShape = new zanCollide::Sphere(0.3);
        cache->writeCollisionShape(boxShape);
        cache->writeCollisionShape(meshShape);
        load("Test is Physics3D.Bodies.RigidBody:\n"
             "    first is Physics3D.Charges.Box:\n"
             "        .uuid: \"" +
                 boxShape->getUuid().str() +
                 "\"\n"
                 "        .uuid: 7\n"
                 "    second is Physics3D.Charges.Box:\n"
                 "        .uuid: \"" +
                 boxShape->getUuid().str() +
                 "\"\n"
                 "        local_transform.position.z: 2\n"
                 "    shell is Physics3D.Charges.TriMeshGeometry:\n"
                 "        .uuid: \"" +
                 meshShape->getUuid().str() +
                 "\"\n"
                 "    unknown is Physics3D.Charges.TriMeshGeometry:\n"
                 "        .uuid: \"00000000-0000-0000-0000-000000000001\"\n",
             cache);
    }

    std::shared_ptr<KorvoZan::ZanCache> cache;
    // These references keep the shapes at hand for comparing pointers and uuids after the mapper
    // has used the cache.
    zanCollide::ShapeRef boxShape;
    zanCollide::ShapeRef meshShape;
};

TEST_F(CachedShapes, TheFirstUseTakesTheCachedShapeAndLaterUsesAClone) {
    zan::RigidBodyRef body = mapper->mapBody(*std::dynamic_pointer_cast<Bodies::RigidBody>(root));
    ASSERT_TRUE(body);
    EXPECT_TRUE(errors().empty());
    // Cached geometries first, then the kinds that mapObjectGeometries maps:
    // the boxes came from the cache already, so nothing else is added.
    const auto& g = body->getGeometries();
    // These are first, second and shell. The member unknown yields neither a geometry nor an
    // error.
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0]->getShape(), boxShape.get());
    EXPECT_EQ(g[0]->getName().str(), "Test.first");
    auto* copy = dynamic_cast<zanCollide::Box*>(g[1]->getShape());
    ASSERT_NE(copy, nullptr);
    // The second box has a shape object of its own with the same half extents, and its own
    // placement from the model, z = 2.
    EXPECT_NE(copy, boxShape.get());
    EXPECT_EQ(copy->getHalfExtents(), zan::Vec3(0.5, 0.5, 0.5));
    EXPECT_EQ(g[1]->getFrame()->getLocalTranslate(), zan::Vec3(0, 0, 2));
    EXPECT_EQ(g[2]->getShape(), meshShape.get());
    EXPECT_TRUE(cache->isConsumed(boxShape->getUuid().str()));
    EXPECT_FALSE(cache->isConsumed("00000000-0000-0000-0000-000000000001"));
    // A geometry made from the cache is recorded under its model object, just as one built from
    // the model is.
    EXPECT_EQ(Access::geometryOf(*mapper, get<Charges::Box>("first")), g[0]);
}

// Calling the handler twice for the same object and uuid succeeds both times, the second time with
// another shape. The mapper's record for the object keeps the first result and isn't overwritten.
TEST_F(CachedShapes, TwoStringAnnotationsOnOneGeometryGiveTwoGeometries) {
    auto first = get<Charges::ContactGeometry>("first");
    auto one = mapper->handleCachedShapes(first, boxShape->getUuid().str());
    auto two = mapper->handleCachedShapes(first, boxShape->getUuid().str());
    ASSERT_TRUE(one && two);
    EXPECT_NE(one->getShape(), two->getShape());
    EXPECT_EQ(Access::geometryOf(*mapper, first), one);
}

// This load passes no cache. The annotated box is then built from the model like any other, giving
// one geometry and not none.
TEST_F(GeometryMapping, WithoutACacheUuidAnnotationsHaveNoEffect) {
    load("Test is Physics3D.Bodies.RigidBody:\n"
         "    first is Physics3D.Charges.Box:\n"
         "        .uuid: \"00000000-0000-0000-0000-000000000001\"\n");
    auto body = mapper->mapBody(*std::dynamic_pointer_cast<Bodies::RigidBody>(root));
    ASSERT_EQ(body->getGeometries().size(), 1u);
    EXPECT_NE(dynamic_cast<zanCollide::Box*>(body->getGeometries()[0]->getShape()), nullptr);
}

}  // namespace

namespace GeometryPlacement {

// A body whose box (0.4 long along x, 0.2 across) the model places in the
// body's frame, dropped onto a floor: it comes to rest with the box's lowest
// face on the floor, so its origin lies at the box's half height less the
// box's offset.
struct PlacementCase {
    const char* name;
    // Indented by twelve spaces to continue the block of the box in the model text. An empty
    // string leaves the box centred on the body's origin.
    const char* placement;  // lines of the box
    // Half height less offset: with the box 0.5 up it is 0.1 - 0.5 = -0.4, so the origin comes to
    // rest below the floor's surface.
    double origin;          // the body origin's height at rest
};

class PlacedBox : public testing::TestWithParam<PlacementCase> {};

// The floor is 1 thick and centred at z = -0.5, so its top lies at 0, and being kinematically
// controlled it stays there under the block. The placement has to follow the box's size line
// directly, before the text returns to the level of the system.
TEST_P(PlacedBox, RestsOnTheFloorWhereItsShapeLies) {
    const PlacementCase& c = GetParam();
    KorvoZanTest::SteppedModel model(std::string("T is Physics3D.System:\n"
                                                 "    floor is Physics3D.Bodies.RigidBody:\n"
                                                 "        kinematics.local_transform.position: "
                                                 "Math.Vec3.fromXYZ(0, 0, -0.5)\n"
                                                 "        box is Physics3D.Charges.Box:\n"
                                                 "            size: Math.Vec3.fromXYZ(4, 4, 1)\n"
                                                 "    block is Physics3D.Bodies.RigidBody:\n"
                                                 "        kinematics.local_transform.position: "
                                                 "Math.Vec3.fromXYZ(0, 0, 1)\n"
                                                 "        box is Physics3D.Charges.Box:\n"
                                                 "            size: Math.Vec3.fromXYZ(0.4, 0.2, 0.2)\n") +
                                     c.placement + "    kinematically_controlled: [floor]\n");
    model.run(2.0);
    EXPECT_NEAR(model.body("block").getPosition().z(), c.origin, 3e-3);
}

// In StoodOnEnd a quarter turn about y sets the 0.4 side upright, so the half height is 0.2. Were
// the rotation ignored, the block would rest at 0.1, far outside the tolerance of 0.003.
INSTANTIATE_TEST_SUITE_P(
    Table, PlacedBox,
    testing::Values(PlacementCase{"AtTheOrigin", "", 0.1},
                    PlacementCase{"HalfAMetreUp", "            local_transform.position: Math.Vec3.fromXYZ(0, 0, 0.5)\n",
                                  -0.4},
                    PlacementCase{"StoodOnEnd",
                                  "            local_transform.rotation: Math.Quat.angleAxis(1.5707963267948966, "
                                  "Math.Vec3.Y_AXIS())\n",
                                  0.2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace GeometryPlacement
