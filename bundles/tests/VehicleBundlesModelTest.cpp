// Models of the Visuals and Simulation bundles loaded through the loading
// API with bundles/ as the bundle path: the values a model sets, the bundle
// defaults of what it leaves out, and every type with its defaults alone.

#include <gtest/gtest.h>

#include "bundles/Math/Math.h"
#include "bundles/Physics/Physics.h"
#include "bundles/Physics1D/Physics1D.h"
#include "bundles/Simulation/Simulation.h"
#include "bundles/Visuals/Visuals.h"
#include "bundles/tests/EveryTypeLoads.h"

namespace {

using Korvo::Core::Object;
using KorvoBundleTest::member;
namespace Geometries = Korvo::Visuals::Geometries;
namespace Simulation = Korvo::Simulation;

KorvoBundleTest::LoadedModel load(const std::string& text) {
    return KorvoBundleTest::loadModel(text);
}

void expectNoErrors(const KorvoBundleTest::LoadedModel& loaded) {
    for (size_t i = 0; i < loaded.errors.size(); ++i) {
        ADD_FAILURE() << "error " << loaded.errors[i] << " at line " << loaded.errorLines[i];
    }
}

void expectVec3(const std::shared_ptr<Korvo::Math::Vec3>& v, double x, double y, double z) {
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->x(), x);
    EXPECT_EQ(v->y(), y);
    EXPECT_EQ(v->z(), z);
}

void expectIdentity(const std::shared_ptr<Korvo::Math::AffineTransform>& transform) {
    ASSERT_NE(transform, nullptr);
    expectVec3(transform->position(), 0, 0, 0);
    ASSERT_NE(transform->rotation(), nullptr);
    EXPECT_EQ(transform->rotation()->w(), 1.0);
}

TEST(VehicleBundlesModels, EveryTypeEvaluatesWithItsDefaults) {
    KorvoBundleTest::expectEveryTypeEvaluatesWithItsDefaults(
        {&Simulation_generated_classes(), &Visuals_generated_classes()}, 10);
}

TEST(VehicleBundlesModels, VisualGeometriesTakeTheValuesSetAndDefaultTheRest) {
    auto loaded = load(
        "Test:\n"
        "    paint is Visuals.Materials.Material:\n"
        "        colour is String: \"red\"\n"
        "    box is Visuals.Geometries.Box:\n"
        "        size: Math.Vec3.fromXYZ(2, 4, 6)\n"
        "        material: paint\n"
        "        local_transform.position.z: 1.5\n"
        "    cylinder is Visuals.Geometries.Cylinder:\n"
        "        radius: 0.25\n"
        "    sphere is Visuals.Geometries.Sphere\n"
        "    hull is Visuals.Geometries.ConvexMesh:\n"
        "        vertices: [Math.Vec3.fromXYZ(0, 0, 0), Math.Vec3.fromXYZ(1, 0, 0), Math.Vec3.fromXYZ(0, 1, 0)]\n"
        "    mesh is Visuals.Geometries.ExternalTriMeshGeometry:\n"
        "        path: \"/meshes/wheel.obj\"\n");
    expectNoErrors(loaded);
    ASSERT_NE(loaded.root, nullptr);

    auto box = member<Geometries::Box>(loaded.root, "box");
    ASSERT_NE(box, nullptr);
    expectVec3(box->size(), 2, 4, 6);
    EXPECT_EQ(box->material(), member<Object>(loaded.root, "paint"));
    EXPECT_EQ(box->material()->getDynamic("colour"), Korvo::Core::Any(std::string("red")));
    expectVec3(box->local_transform()->position(), 0, 0, 1.5);

    auto cylinder = member<Geometries::Cylinder>(loaded.root, "cylinder");
    ASSERT_NE(cylinder, nullptr);
    EXPECT_EQ(cylinder->radius(), 0.25);
    EXPECT_EQ(cylinder->height(), 1.0);
    expectIdentity(cylinder->local_transform());
    ASSERT_NE(cylinder->material(), nullptr);

    auto sphere = member<Geometries::Sphere>(loaded.root, "sphere");
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->radius(), 0.5);

    auto hull = member<Geometries::ConvexMesh>(loaded.root, "hull");
    ASSERT_NE(hull, nullptr);
    ASSERT_EQ(hull->vertices().size(), 3u);
    expectVec3(hull->vertices()[1], 1, 0, 0);

    auto mesh = member<Geometries::ExternalTriMeshGeometry>(loaded.root, "mesh");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->path(), "/meshes/wheel.obj");
    expectVec3(mesh->scale(), 1, 1, 1);
    EXPECT_TRUE(mesh->isInitialized());
}

TEST(VehicleBundlesModels, DefaultsGiveEmptyGroupsAndAnUnscaledUnitBox) {
    auto loaded = load(
        "Test:\n"
        "    box is Visuals.Geometries.Box\n"
        "    mesh is Visuals.Geometries.ExternalTriMeshGeometry\n"
        "    group is Simulation.CollisionGroup\n"
        "    pair is Simulation.DisableCollisionPair\n");
    expectNoErrors(loaded);
    ASSERT_NE(loaded.root, nullptr);
    auto box = member<Geometries::Box>(loaded.root, "box");
    ASSERT_NE(box, nullptr);
    expectVec3(box->size(), 1, 1, 1);
    expectIdentity(box->local_transform());
    auto mesh = member<Geometries::ExternalTriMeshGeometry>(loaded.root, "mesh");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->path(), "");
    auto group = member<Simulation::CollisionGroup>(loaded.root, "group");
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->systems().empty());
    EXPECT_TRUE(group->bodies().empty());
    EXPECT_TRUE(group->geometries().empty());
    auto pair = member<Simulation::DisableCollisionPair>(loaded.root, "pair");
    ASSERT_NE(pair, nullptr);
    ASSERT_NE(pair->group1(), nullptr);
    ASSERT_NE(pair->group2(), nullptr);
    EXPECT_NE(pair->group1(), pair->group2());
    EXPECT_EQ(pair->group1()->getName(), "Test.pair.group1") << "the engine names the group after the object";
}

}  // namespace
