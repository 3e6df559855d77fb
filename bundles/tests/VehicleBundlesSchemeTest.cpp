// The generated-class scheme on every class of the Visuals and Simulation
// bundles: the generic checks, the listings and initialisation order each
// class declares, and the cases where a member takes only part of what its
// kind allows.

#include <gtest/gtest.h>

#include "bundles/Math/Math.h"
#include "bundles/Physics/Physics.h"
#include "bundles/Simulation/Simulation.h"
#include "bundles/Visuals/Visuals.h"
#include "bundles/tests/DeclaredListings.h"
#include "bundles/tests/GeneratedSchemeChecks.h"

namespace {

using namespace Korvo::Bundles::SchemeChecks;
using Korvo::Core::Any;
using Korvo::Core::Object;
using KorvoBundleTest::DeclaredListing;
namespace P = Korvo::Physics;
namespace Geometries = Korvo::Visuals::Geometries;
namespace Simulation = Korvo::Simulation;

std::vector<ClassInfo> vehicleBundleClasses() {
    static const bool registered = [] {
        static Korvo::Core::EvaluatorContext context;
        Visuals_register_factories(&context);
        Simulation_register_factories(&context);
        return true;
    }();
    (void)registered;
    std::vector<ClassInfo> classes;
    for (const auto* list : {&Visuals_generated_classes(), &Simulation_generated_classes()}) {
        classes.insert(classes.end(), list->begin(), list->end());
    }
    return classes;
}

Any object(std::shared_ptr<Object> value) { return Any(std::move(value)); }

std::vector<std::shared_ptr<Object>> objectFields(const Object& object) {
    std::vector<std::shared_ptr<Object>> fields;
    object.extractObjectFieldsTo(fields);
    return fields;
}

// Key; entries; object fields; the order initialisation reaches the object members.
const std::vector<DeclaredListing> kDeclared{
    {"Visuals::Materials::Material", {}, {}, {}},
    {"Visuals::Geometries::Geometry",
     {"local_transform", "material"},
     {"local_transform", "material"},
     {"local_transform", "material"}},
    {"Visuals::Geometries::Box",
     {"local_transform", "material", "size"},
     {"local_transform", "material", "size"},
     {"size", "local_transform", "material"}},
    {"Visuals::Geometries::Cylinder",
     {"height", "local_transform", "material", "radius"},
     {"local_transform", "material"},
     {"local_transform", "material"}},
    {"Visuals::Geometries::Sphere",
     {"local_transform", "material", "radius"},
     {"local_transform", "material"},
     {"local_transform", "material"}},
    {"Visuals::Geometries::TriMeshGeometry",
     {"local_transform", "material"},
     {"local_transform", "material"},
     {"local_transform", "material"}},
    {"Visuals::Geometries::ConvexMesh",
     {"local_transform", "material", "vertices"},
     {"local_transform", "material"},
     {"local_transform", "material"}},
    {"Visuals::Geometries::ExternalTriMeshGeometry",
     {"local_transform", "material", "path", "scale"},
     {"local_transform", "material", "scale"},
     {"scale", "local_transform", "material"}},
    {"Simulation::CollisionGroup", {"bodies", "geometries", "systems"}, {}, {}},
    {"Simulation::DisableCollisionPair", {"group1", "group2"}, {"group1", "group2"}, {"group1", "group2"}},
};

TEST(VehicleBundlesScheme, CoversEveryClassOfTheBundles) {
    EXPECT_EQ(Visuals_generated_classes().size(), 8u);
    EXPECT_EQ(Simulation_generated_classes().size(), 2u);
}

TEST(VehicleBundlesScheme, GenericChecksHoldForEveryClass) { checkAll(vehicleBundleClasses()); }

TEST(VehicleBundlesScheme, ListingsAndInitialisationFollowTheDeclarations) {
    KorvoBundleTest::checkDeclaredListings(vehicleBundleClasses(), kDeclared);
}

TEST(VehicleBundlesScheme, TypeListsRunThroughEveryLevel) {
    using List = std::vector<std::string>;
    EXPECT_EQ(Geometries::ConvexMesh().getTypeList(),
              (List{"Korvo::Core::Object", "Korvo::Visuals::Geometries::Geometry",
                    "Korvo::Visuals::Geometries::TriMeshGeometry", "Korvo::Visuals::Geometries::ConvexMesh"}));
    EXPECT_EQ(Simulation::CollisionGroup().getTypeList(),
              (List{"Korvo::Core::Object", "Korvo::Simulation::CollisionGroup"}));
}

TEST(VehicleBundlesScheme, VisualGeometryTakesAnyTransformAndOnlyVectorsAsVertices) {
    Geometries::ConvexMesh mesh;
    auto transform = Korvo::Math::AffineTransform::from(nullptr, nullptr);
    mesh.setDynamic("local_transform", object(transform));
    EXPECT_EQ(mesh.local_transform(), transform);
    mesh.setDynamic("local_transform", object(Korvo::Math::Vec3::fromXYZ(1, 2, 3)));
    EXPECT_EQ(mesh.local_transform(), nullptr);
    EXPECT_TRUE(mesh.getDynamic("local_transform").isUndefined());
    EXPECT_EQ(objectFields(mesh), (std::vector<std::shared_ptr<Object>>{nullptr, nullptr}));

    auto a = Korvo::Math::Vec3::fromXYZ(1, 0, 0);
    auto b = Korvo::Math::Vec3::fromXYZ(0, 1, 0);
    auto line = Korvo::Math::Line::fromPoints(a, b);
    mesh.setDynamic("vertices", Any(std::vector<Any>{object(a), object(b), object(line)}));
    EXPECT_EQ(mesh.vertices(), (std::vector<std::shared_ptr<Korvo::Math::Vec3>>{a, b, nullptr}));
    EXPECT_EQ(mesh.getDynamic("vertices"), Any(std::vector<Any>{object(a), object(b), Any()}));

    Geometries::Sphere sphere;
    sphere.setDynamic("radius", Any(2L));
    EXPECT_EQ(sphere.radius(), 2.0);
    EXPECT_TRUE(sphere.getDynamic("size").isUndefined()) << "a sphere has no size of its own";
}

TEST(VehicleBundlesScheme, MaterialKeepsEveryMemberAmongItsDynamicMembers) {
    Korvo::Visuals::Materials::Material material;
    material.setDynamic("colour", Any(std::string("red")));
    material.setDynamic("shininess", Any(0.5));
    EXPECT_EQ(material.getDynamic("colour"), Any(std::string("red")));
    EXPECT_EQ(entryNames(material), (std::vector<std::string>{"colour", "shininess"}));

    Geometries::Box box;
    auto shared = std::make_shared<Korvo::Visuals::Materials::Material>();
    box.setDynamic("material", object(shared));
    EXPECT_EQ(box.getDynamic("material"), object(shared)) << "answered by the geometry level";
}

TEST(VehicleBundlesScheme, CollisionGroupKeepsOnePlaceForEveryElement) {
    Simulation::CollisionGroup group;
    auto first = std::make_shared<P::Bodies::Body>();
    auto last = std::make_shared<P::Bodies::Body>();
    group.setDynamic("bodies",
                     Any(std::vector<Any>{object(first), object(std::make_shared<P::System>()), object(last)}));
    EXPECT_EQ(group.bodies(), (std::vector<std::shared_ptr<P::Bodies::Body>>{first, nullptr, last}));
    EXPECT_EQ(group.getDynamic("bodies"), Any(std::vector<Any>{object(first), Any(), object(last)}));

    group.setDynamic("systems", Any(std::vector<Any>{object(std::make_shared<P::System>())}));
    auto system = std::make_shared<P::System>();
    group.setDynamic("systems", Any(std::vector<Any>{object(system)}));
    EXPECT_EQ(group.systems(), (std::vector<std::shared_ptr<P::System>>{system})) << "a second write replaces";

    group.setDynamic("geometries", Any(std::vector<Any>{object(std::make_shared<P::Charges::ContactGeometry>())}));
    EXPECT_THROW(group.setDynamic("geometries", Any(1.0)), std::runtime_error);
    EXPECT_TRUE(group.geometries().empty());
    EXPECT_TRUE(objectFields(group).empty()) << "arrays are not object fields";
}

TEST(VehicleBundlesScheme, DisabledPairSkipsAGroupOfAnotherClass) {
    Simulation::DisableCollisionPair pair;
    EXPECT_EQ(objectFields(pair), (std::vector<std::shared_ptr<Object>>{nullptr, nullptr}));
    auto group = std::make_shared<Simulation::CollisionGroup>();
    pair.setDynamic("group1", object(group));
    pair.setDynamic("group2", object(std::make_shared<P::System>()));
    EXPECT_EQ(pair.group1(), group);
    EXPECT_EQ(pair.group2(), nullptr);
    pair.triggerOnInit();
    EXPECT_TRUE(group->isInitialized());
    EXPECT_TRUE(pair.isInitialized());
}

}  // namespace
