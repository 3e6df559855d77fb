// The generated-class scheme on every class of the DriveTrain, Simulation,
// Vehicles, Terrain and Visuals bundles: the generic checks, the listings and
// initialisation order each class declares, and the narrowed members, which
// take only part of what their declared class allows.

#include <gtest/gtest.h>

#include "bundles/Math/Math.h"
#include "bundles/DriveTrain/DriveTrain.h"
#include "bundles/Physics/Physics.h"
#include "bundles/Physics1D/Physics1D.h"
#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Simulation/Simulation.h"
#include "bundles/Terrain/Terrain.h"
#include "bundles/Vehicles/Vehicles.h"
#include "bundles/Visuals/Visuals.h"
#include "bundles/tests/DeclaredListings.h"
#include "bundles/tests/GeneratedSchemeChecks.h"

namespace {

using namespace Korvo::Bundles::SchemeChecks;
using Korvo::Core::Any;
using Korvo::Core::Object;
using KorvoBundleTest::DeclaredListing;
namespace P = Korvo::Physics;
namespace P1 = Korvo::Physics1D;
namespace P3 = Korvo::Physics3D;
namespace DT = Korvo::DriveTrain;
namespace Tracks = Korvo::Vehicles::Tracks;
namespace Geometries = Korvo::Visuals::Geometries;
namespace Simulation = Korvo::Simulation;

// Gathers the class descriptions of the five bundles into one list for the generic and the
// declared checks, after making sure that the bundles have been registered.
std::vector<ClassInfo> vehicleBundleClasses() {
    // The initialiser of a local static runs once, on the first call, so later calls skip
    // registration. The returned true merely gives the static a value to hold.
    static const bool registered = [] {
        // Static as well, so the context still exists after the lambda has returned.
        static Korvo::Core::EvaluatorContext context;
        DriveTrain_register_factories(&context);
        Simulation_register_factories(&context);
        Vehicles_register_factories(&context);
        Terrain_register_factories(&context);
        Visuals_register_factories(&context);
        return true;
    }();
    (void)registered;
    // The caller gets its own copy of the entries and may change it without touching the bundles'
    // lists.
    std::vector<ClassInfo> classes;
    // A braced list can't hold references, so the loop runs over addresses. That works because the
    // functions return references to lists that live on, not temporaries.
    for (const auto* list : {&DriveTrain_generated_classes(), &Simulation_generated_classes(),
                             &Vehicles_generated_classes(), &Terrain_generated_classes(),
                             &Visuals_generated_classes()}) {
        // Keeps the bundle order above and the order within each bundle; with the present sizes
        // the result has 19 + 2 + 21 + 2 + 8 = 52 entries.
        classes.insert(classes.end(), list->begin(), list->end());
    }
    return classes;
}

// Taking the base pointer lets callers pass a shared pointer to any derived class without a cast.
// The result serves both as a value to write and as the expected value when reading back.
Any object(std::shared_ptr<Object> value) { return Any(std::move(value)); }

// Lists that several classes share.
const std::vector<std::string> kWheelEntries{"body", "center_connector", "kinematically_controlled",
                                             "local_center_axis", "local_transform"};
// The wheel entries plus radius and width. These shared lists have to stay above the table that
// copies them, since objects at namespace scope in one file are initialised from top to bottom.
const std::vector<std::string> kCylindricalWheelEntries{"body", "center_connector", "kinematically_controlled",
                                                        "local_center_axis", "local_transform", "radius", "width"};
// Leaves out kinematically_controlled, radius and width: they are entries of a wheel but do not
// refer to objects, so initialisation has nothing to reach there.
const std::vector<std::string> kWheelFields{"body", "center_connector", "local_center_axis", "local_transform"};
// The same four names as the field list in another order: initialisation reaches local_center_axis
// before center_connector, while the field list is alphabetical. Sorting this list would break the
// wheel rows.
const std::vector<std::string> kWheelInit{"body", "local_center_axis", "center_connector", "local_transform"};
// Serves as both field list and initialisation order of the two differentials, because for them
// the two agree.
const std::vector<std::string> kShafts{"drive_shaft", "left_axle_shaft", "right_axle_shaft"};
// The five factor pairs and seven multiplier pairs are single object members. The converter's two
// velocity ratio lists are arrays, so they appear among its entries but not here.
const std::vector<std::string> kConverterPairs{"factor_pair1", "factor_pair2", "factor_pair3", "factor_pair4",
                                               "factor_pair5", "mult_pair1",   "mult_pair2",   "mult_pair3",
                                               "mult_pair4",   "mult_pair5",   "mult_pair6",   "mult_pair7"};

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
    {"Terrain::Terrain",
     {"element_size", "inertia", "kinematics", "max_depth", "num_elements_x", "num_elements_y"},
     {"inertia", "kinematics"},
     {"kinematics", "inertia"}},
    {"Terrain::Shovel",
     {"body", "cutting_direction", "cutting_edge", "top_edge"},
     {"body", "cutting_direction", "cutting_edge", "top_edge"},
     {"body", "top_edge", "cutting_edge", "cutting_direction"}},
    {"Vehicles::Tracks::System",
     {"belt", "initial_distance_tension", "kinematically_controlled", "local_transform", "road_wheels"},
     {"belt", "local_transform"},
     {"belt", "local_transform"}},
    {"Vehicles::Tracks::Belt", {"link_description"}, {"link_description"}, {"link_description"}},
    {"Vehicles::Tracks::FixedLinkCountBelt",
     {"link_count", "link_description"},
     {"link_description"},
     {"link_description"}},
    {"Vehicles::Tracks::DefaultLinkDescription",
     {"inertia", "local_cm_transform", "variation"},
     {"inertia", "local_cm_transform", "variation"},
     {"inertia", "local_cm_transform", "variation"}},
    {"Vehicles::Tracks::ContactGeometryLinkDescription",
     {"contact_geometry", "inertia", "local_cm_transform", "variation"},
     {"contact_geometry", "inertia", "local_cm_transform", "variation"},
     {"contact_geometry", "inertia", "local_cm_transform", "variation"}},
    {"Vehicles::Tracks::BoxLinkDescription",
     {"contact_geometry", "height", "inertia", "local_cm_transform", "variation", "width"},
     {"contact_geometry", "inertia", "local_cm_transform", "variation"},
     {"contact_geometry", "variation", "inertia", "local_cm_transform"}},
    {"Vehicles::Tracks::DefaultLinkVariation", {}, {}, {}},
    {"Vehicles::Tracks::BoxLinkVariation",
     {"height_variation", "width_variation"},
     {"height_variation", "width_variation"},
     {"height_variation", "width_variation"}},
    {"Vehicles::Tracks::CyclicVariation", {}, {}, {}},
    {"Vehicles::Tracks::SinusoidalVariation", {"additional_amplitude", "period"}, {}, {}},
    {"Vehicles::Tracks::DiscretePulseVariation", {"additional_amplitude", "discrete_period"}, {}, {}},
    {"Vehicles::Tracks::RoadWheel",
     {"center_connector", "kinematically_controlled", "local_center_axis", "local_transform"},
     {"center_connector", "local_center_axis", "local_transform"},
     {"local_center_axis", "center_connector", "local_transform"}},
    {"Vehicles::Tracks::IntertialRoadWheel", kWheelEntries, kWheelFields, kWheelInit},
    {"Vehicles::Tracks::CylindricalRoadWheel", kCylindricalWheelEntries, kWheelFields, kWheelInit},
    {"Vehicles::Tracks::CylindricalIdler", kCylindricalWheelEntries, kWheelFields, kWheelInit},
    {"Vehicles::Tracks::CylindricalRoller", kCylindricalWheelEntries, kWheelFields, kWheelInit},
    {"Vehicles::Tracks::CylindricalSprocket", kCylindricalWheelEntries, kWheelFields, kWheelInit},
    {"Vehicles::Tracks::RigidCylindricalIdler", kCylindricalWheelEntries, kWheelFields, kWheelInit},
    {"Vehicles::Tracks::RigidCylindricalRoller", kCylindricalWheelEntries, kWheelFields, kWheelInit},
    {"Vehicles::Tracks::RigidCylindricalSprocket", kCylindricalWheelEntries, kWheelFields, kWheelInit},
    {"Vehicles::Tracks::RigidCylindricalRoadWheelBody",
     {"geometry", "inertia", "kinematics"},
     {"geometry", "inertia", "kinematics"},
     {"geometry", "inertia", "kinematics"}},
    {"DriveTrain::CombustionEngine",
     {"charges", "crank_shaft_inertia", "displacement_volume", "enabled", "idle_RPM", "initial_throttle",
      "max_effort", "max_power", "max_power_RPM", "max_torque", "max_torque_RPM", "min_effort"},
     {},
     {}},
    {"DriveTrain::TorqueMotor", {"charges", "enabled", "max_effort", "min_effort"}, {}, {}},
    {"DriveTrain::Gear", {"charges", "damping", "enabled", "ratio", "stiffness"}, {}, {}},
    {"DriveTrain::Differential",
     {"charges", "drive_shaft", "enabled", "gear_ratio", "left_axle_shaft", "right_axle_shaft"},
     kShafts,
     kShafts},
    {"DriveTrain::TorqueLimitedSlipDifferential",
     {"breakaway_torque", "charges", "drive_shaft", "enabled", "gear_ratio", "left_axle_shaft",
      "right_axle_shaft"},
     kShafts,
     kShafts},
    {"DriveTrain::EmpiricalTorqueConverter",
     {"charges", "diameter", "enabled", "factor_pair1", "factor_pair2", "factor_pair3", "factor_pair4",
      "factor_pair5", "lock_up_time", "mult_pair1", "mult_pair2", "mult_pair3", "mult_pair4", "mult_pair5",
      "mult_pair6", "mult_pair7", "oil_density", "velocity_ratio_geometry_factor_list",
      "velocity_ratio_torque_multiplier_list"},
     kConverterPairs,
     kConverterPairs},
    {"DriveTrain::Shaft",
     {"inertia", "input", "kinematics", "output"},
     {"inertia", "input", "kinematics", "output"},
     {"input", "output", "kinematics", "inertia"}},
    {"DriveTrain::VelocityRatioGeometryFactorPair", {"geometry_factor", "velocity_ratio"}, {}, {}},
    {"DriveTrain::VelocityRatioTorqueMultiplicationPair", {"multiplier", "velocity_ratio"}, {}, {}},
    {"DriveTrain::Actuator",
     {"connector_1d", "mate_3d"},
     {"connector_1d", "mate_3d"},
     {"connector_1d", "mate_3d"}},
    {"DriveTrain::HingeActuator",
     {"connector_1d", "mate_3d"},
     {"connector_1d", "mate_3d"},
     {"mate_3d", "connector_1d"}},
    {"DriveTrain::PrismaticActuator",
     {"connector_1d", "mate_3d"},
     {"connector_1d", "mate_3d"},
     {"mate_3d", "connector_1d"}},
    {"DriveTrain::Signals::CombustionEngineThrottleInput",
     {"combustion_engine", "reference_id", "type"},
     {"combustion_engine"},
     {"combustion_engine"}},
    {"DriveTrain::Signals::TorqueConverterLockUpStateInput",
     {"lock_up", "reference_id", "type"},
     {"lock_up"},
     {"lock_up"}},
    {"DriveTrain::Signals::TorqueMotorInput", {"motor", "reference_id", "type"}, {"motor"}, {"motor"}},
    {"DriveTrain::Signals::CombustionEngineTorqueOutput",
     {"combustion_engine", "type"},
     {"combustion_engine"},
     {"combustion_engine"}},
    {"DriveTrain::Signals::GearTorqueOutput", {"gear", "type"}, {"gear"}, {"gear"}},
    {"DriveTrain::Signals::TorqueConverterPumpTorqueOutput",
     {"torque_converter", "type"},
     {"torque_converter"},
     {"torque_converter"}},
    {"DriveTrain::Signals::TorqueConverterTurbineTorqueOutput",
     {"torque_converter", "type"},
     {"torque_converter"},
     {"torque_converter"}},
};

// Pins the number of classes, since a check that loops over a list says nothing about a class
// missing from it. A class added to a bundle fails here until the count is raised, a reminder to
// give it a row in the declared table too.
TEST(VehicleBundlesScheme, CoversEveryClassOfTheBundles) {
    EXPECT_EQ(DriveTrain_generated_classes().size(), 19u);
    EXPECT_EQ(Simulation_generated_classes().size(), 2u);
    EXPECT_EQ(Vehicles_generated_classes().size(), 21u);
    EXPECT_EQ(Terrain_generated_classes().size(), 2u);
    EXPECT_EQ(Visuals_generated_classes().size(), 8u);
}

// Needs no knowledge of single classes: what it checks comes from the class descriptions alone, so
// a new class is covered once its bundle lists it.
TEST(VehicleBundlesScheme, GenericChecksHoldForEveryClass) { checkAll(vehicleBundleClasses()); }

// Compares each class with its row in the table. Entries and object fields are alphabetical there,
// while the last column is the real order of initialisation. A Box, for example, lists
// local_transform, material, size, but initialises its own size first and the two inherited
// members after it. A HingeActuator reaches mate_3d before connector_1d, the reverse of a plain
// Actuator.
TEST(VehicleBundlesScheme, ListingsAndInitialisationFollowTheDeclarations) {
    KorvoBundleTest::checkDeclaredListings(vehicleBundleClasses(), kDeclared);
}

// A type list starts at the root class and ends at the object's own class. The comparison is
// exact, so a level that is skipped, repeated or out of place fails. The cases differ in depth and
// in the base bundle they build on.
TEST(VehicleBundlesScheme, TypeListsRunThroughEveryLevel) {
    using List = std::vector<std::string>;
    EXPECT_EQ(Geometries::ConvexMesh().getTypeList(),
              (List{"Korvo::Core::Object", "Korvo::Visuals::Geometries::Geometry",
                    "Korvo::Visuals::Geometries::TriMeshGeometry", "Korvo::Visuals::Geometries::ConvexMesh"}));
    // The shortest chain: the class derives from the root directly, so nothing stands between the
    // two names.
    EXPECT_EQ(Simulation::CollisionGroup().getTypeList(),
              (List{"Korvo::Core::Object", "Korvo::Simulation::CollisionGroup"}));
    // Two different Body levels appear, the general one and the three-dimensional one. Terrain
    // inherits kinematics through both, which the terrain test below relies on.
    EXPECT_EQ(Korvo::Terrain::Terrain().getTypeList(),
              (List{"Korvo::Core::Object", "Korvo::Physics::Bodies::Body", "Korvo::Physics3D::Bodies::Body",
                    "Korvo::Terrain::Terrain"}));
    // The deepest chain here, with eight levels. The names are compared as strings, so the
    // spelling "Intertial" has to match the class's own name exactly.
    EXPECT_EQ(Tracks::RigidCylindricalSprocket().getTypeList(),
              (List{"Korvo::Core::Object", "Korvo::Physics::System", "Korvo::Physics3D::System",
                    "Korvo::Vehicles::Tracks::RoadWheel", "Korvo::Vehicles::Tracks::IntertialRoadWheel",
                    "Korvo::Vehicles::Tracks::CylindricalRoadWheel", "Korvo::Vehicles::Tracks::CylindricalSprocket",
                    "Korvo::Vehicles::Tracks::RigidCylindricalSprocket"}));
    // A track is a system too, but it reaches that level through the structural classes, not
    // through the wheel classes.
    EXPECT_EQ(Tracks::System().getTypeList(),
              (List{"Korvo::Core::Object", "Korvo::Physics::System", "Korvo::Physics3D::System",
                    "Korvo::Physics3D::StructuralComponent", "Korvo::Physics3D::StructuralPlane",
                    "Korvo::Vehicles::Tracks::System"}));
    // The limited slip variant adds one level on top of the plain differential, which explains why
    // both share the same shafts in the table.
    EXPECT_EQ(DT::TorqueLimitedSlipDifferential().getTypeList(),
              (List{"Korvo::Core::Object", "Korvo::Physics::Interactions::Interaction",
                    "Korvo::Physics1D::Interactions::Mate", "Korvo::DriveTrain::Differential",
                    "Korvo::DriveTrain::TorqueLimitedSlipDifferential"}));
    // An output signal descends from the general Output class. Its row in the table has no
    // reference_id, unlike the rows of the input signals.
    EXPECT_EQ(DT::Signals::GearTorqueOutput().getTypeList(),
              (List{"Korvo::Core::Object", "Korvo::Physics::Signals::Output",
                    "Korvo::DriveTrain::Signals::GearTorqueOutput"}));
}

// Follows one member through accepted and refused writes. A refused object raises no error; it
// leaves the member empty.
TEST(VehicleBundlesScheme, VisualGeometryTakesAnyTransformAndOnlyVectorsAsVertices) {
    Geometries::ConvexMesh mesh;
    // The arguments don't matter here: the test only needs an object whose pointer it can
    // recognise again.
    auto transform = Korvo::Math::AffineTransform::from(nullptr, nullptr);
    mesh.setDynamic("local_transform", object(transform));
    EXPECT_EQ(mesh.local_transform(), transform);
    auto placement = std::make_shared<P3::Transform>();
    mesh.setDynamic("local_transform", object(placement));
    // Shared pointers compare by address, so this shows that the very same object was stored, not
    // a converted copy.
    EXPECT_EQ(mesh.local_transform(), placement) << "a transform of a derived class is kept";
    mesh.setDynamic("local_transform", object(Korvo::Math::Vec3::fromXYZ(1, 2, 3)));
    // A refused write does not fall back to the previous value: the placement stored just before
    // is gone as well.
    EXPECT_EQ(mesh.local_transform(), nullptr);
    // Reading by name also gives undefined, so the refused vector was not kept as a dynamic member
    // under the same name.
    EXPECT_TRUE(mesh.getDynamic("local_transform").isUndefined());
    // Empty members keep their places in the field list: one null for local_transform and one for
    // material, not a shorter list.
    EXPECT_EQ(objectFields(mesh), (std::vector<std::shared_ptr<Object>>{nullptr, nullptr}));

    auto a = Korvo::Math::Vec3::fromXYZ(1, 0, 0);
    auto b = Korvo::Math::Vec3::fromXYZ(0, 1, 0);
    // A line is a math object but not a vector, which makes it the odd element in the array below.
    auto line = Korvo::Math::Line::fromPoints(a, b);
    mesh.setDynamic("vertices", Any(std::vector<Any>{object(a), object(b), object(line)}));
    // Elements are checked one at a time: the two vectors stay at positions 0 and 1, and the line
    // leaves a null at position 2 instead of shortening the array.
    EXPECT_EQ(mesh.vertices(), (std::vector<std::shared_ptr<Korvo::Math::Vec3>>{a, b, nullptr}));
    // Seen from the dynamic side, the empty place reads as undefined.
    EXPECT_EQ(mesh.getDynamic("vertices"), Any(std::vector<Any>{object(a), object(b), Any()}));

    Geometries::Sphere sphere;
    // An integer is written on purpose: a floating-point member must accept it and widen 2 to 2.0.
    sphere.setDynamic("radius", Any(2L));
    EXPECT_EQ(sphere.radius(), 2.0);
    EXPECT_TRUE(sphere.getDynamic("size").isUndefined()) << "a sphere has no size of its own";
}

// The class declares no entries, as its row in the table shows, so writing a name that it does not
// know creates a dynamic member, which then turns up in the entry names.
TEST(VehicleBundlesScheme, MaterialKeepsEveryMemberAmongItsDynamicMembers) {
    Korvo::Visuals::Materials::Material material;
    material.setDynamic("colour", Any(std::string("red")));
    material.setDynamic("shininess", Any(0.5));
    EXPECT_EQ(material.getDynamic("colour"), Any(std::string("red")));
    EXPECT_EQ(entryNames(material), (std::vector<std::string>{"colour", "shininess"}));

    Geometries::Box box;
    auto shared = std::make_shared<Korvo::Visuals::Materials::Material>();
    // Box does not declare material itself; the write and the read both have to pass up to its
    // Geometry base.
    box.setDynamic("material", object(shared));
    EXPECT_EQ(box.getDynamic("material"), object(shared)) << "answered by the geometry level";
}

// Arrays are filtered by position, not compacted, so an index means the same element before and
// after the write.
TEST(VehicleBundlesScheme, CollisionGroupKeepsOnePlaceForEveryElement) {
    Simulation::CollisionGroup group;
    auto first = std::make_shared<P::Bodies::Body>();
    auto last = std::make_shared<P::Bodies::Body>();
    // The refused element sits between two good ones, so dropping it would show as a shift: last
    // has to stay at index 2, not move to index 1.
    group.setDynamic("bodies",
                     Any(std::vector<Any>{object(first), object(std::make_shared<P::System>()), object(last)}));
    EXPECT_EQ(group.bodies(), (std::vector<std::shared_ptr<P::Bodies::Body>>{first, nullptr, last}));
    EXPECT_EQ(group.getDynamic("bodies"), Any(std::vector<Any>{object(first), Any(), object(last)}));

    group.setDynamic("systems", Any(std::vector<Any>{object(std::make_shared<P::System>())}));
    auto system = std::make_shared<P::System>();
    // The array already holds one system from the write before; the result must have one element,
    // not two.
    group.setDynamic("systems", Any(std::vector<Any>{object(system)}));
    EXPECT_EQ(group.systems(), (std::vector<std::shared_ptr<P::System>>{system})) << "a second write replaces";

    group.setDynamic("geometries", Any(std::vector<Any>{object(std::make_shared<P::Charges::ContactGeometry>())}));
    // A value that is not an array is treated more strictly than an element of the wrong class: it
    // throws instead of leaving an empty place.
    EXPECT_THROW(group.setDynamic("geometries", Any(1.0)), std::runtime_error);
    // The failed write still clears the array: the place filled two lines earlier is gone, so a
    // caller that catches the error must not expect the old contents.
    EXPECT_TRUE(group.geometries().empty());
    EXPECT_TRUE(objectFields(group).empty()) << "arrays are not object fields";
}

// Covers a pair with just one usable group, including how initialisation copes with the empty
// side.
TEST(VehicleBundlesScheme, DisabledPairSkipsAGroupOfAnotherClass) {
    Simulation::DisableCollisionPair pair;
    EXPECT_EQ(objectFields(pair), (std::vector<std::shared_ptr<Object>>{nullptr, nullptr}));
    auto group = std::make_shared<Simulation::CollisionGroup>();
    pair.setDynamic("group1", object(group));
    // A system is an object but not a collision group, so group2 stays null.
    pair.setDynamic("group2", object(std::make_shared<P::System>()));
    EXPECT_EQ(pair.group1(), group);
    EXPECT_EQ(pair.group2(), nullptr);
    // Initialisation has to step over the null group2, still reach group1, and then mark the pair
    // itself as initialised.
    pair.triggerOnInit();
    EXPECT_TRUE(group->isInitialized());
    EXPECT_TRUE(pair.isInitialized());
}

// Derived track classes accept fewer classes for a member than their base does. The checks write
// through the derived object and then also read through the base accessors, to see what is really
// stored.
TEST(VehicleBundlesScheme, TrackMembersKeepOnlyTheNarrowedClass) {
    auto belt = std::make_shared<Tracks::FixedLinkCountBelt>();
    belt->setDynamic("link_description", object(std::make_shared<Tracks::DefaultLinkDescription>()));
    EXPECT_EQ(belt->link_description(), nullptr);
    // The qualified call selects the base class's accessor. If the derived accessor merely hid an
    // unsuitable object, this one would still return it.
    EXPECT_EQ(belt->Tracks::Belt::link_description(), nullptr) << "stored empty, not only read so";
    auto box = std::make_shared<Tracks::BoxLinkDescription>();
    belt->setDynamic("link_description", object(box));
    // An earlier refusal does not block the member: a suitable description written afterwards is
    // stored as usual.
    EXPECT_EQ(belt->link_description(), box);

    box->setDynamic("contact_geometry", object(std::make_shared<P3::Charges::Sphere>()));
    // A sphere is refused although it is a contact shape too; being some charge of the
    // three-dimensional bundle is not enough.
    EXPECT_EQ(box->contact_geometry(), nullptr);
    EXPECT_TRUE(box->getDynamic("contact_geometry").isUndefined());
    box->setDynamic("variation", object(std::make_shared<Tracks::DefaultLinkVariation>()));
    EXPECT_EQ(box->variation(), nullptr);
    auto variation = std::make_shared<Tracks::BoxLinkVariation>();
    box->setDynamic("variation", object(variation));
    // The accepted variation is visible through the base accessor as well, so both levels share
    // one stored object and don't keep separate ones.
    EXPECT_EQ(box->Tracks::DefaultLinkDescription::variation(), variation);

    // The same body goes to both rollers below, so the different outcomes can only come from the
    // class of the wheel.
    auto rigid = std::make_shared<P3::Bodies::RigidBody>();
    Tracks::RigidCylindricalRoller rigidRoller;
    rigidRoller.setDynamic("body", object(rigid));
    EXPECT_EQ(rigidRoller.body(), nullptr);
    // Reads the member at two more levels of the chain. All three must be empty, or code that
    // handles the wheel through a base class would see a body that the rigid roller refused.
    EXPECT_EQ(rigidRoller.Tracks::CylindricalRoller::body(), nullptr);
    EXPECT_EQ(rigidRoller.Tracks::IntertialRoadWheel::body(), nullptr);
    EXPECT_TRUE(rigidRoller.getDynamic("body").isUndefined());
    auto roller = std::make_shared<Tracks::CylindricalRoller>();
    roller->setDynamic("body", object(rigid));
    EXPECT_EQ(roller->body(), rigid) << "a plain wheel takes any body";

    // The connector belongs to the three-dimensional bundle, yet its class alone does not qualify
    // it for this member.
    roller->setDynamic("center_connector", object(std::make_shared<P3::Charges::MateConnector>()));
    EXPECT_EQ(roller->center_connector(), nullptr) << "only a redirected connector stands for the wheel";

    Tracks::System track;
    auto idler = std::make_shared<Tracks::RigidCylindricalIdler>();
    // Both wheels derive from RoadWheel and are kept in spite of their different classes; the
    // rigid body in the middle is not a wheel and leaves a null at index 1.
    track.setDynamic("road_wheels", Any(std::vector<Any>{object(roller), object(rigid), object(idler)}));
    auto wheels = track.road_wheels();
    // ASSERT instead of EXPECT, because the lines below index the vector: with fewer than three
    // elements they would read past its end.
    ASSERT_EQ(wheels.size(), 3u);
    EXPECT_EQ(wheels[0], roller);
    EXPECT_EQ(wheels[1], nullptr);
    EXPECT_EQ(wheels[2], idler);
}

// Each specialised actuator takes one kind of mate and refuses the other's, while the plain
// actuator takes both.
TEST(VehicleBundlesScheme, ActuatorsKeepOnlyTheirKindOfMate) {
    auto hinge = std::make_shared<P3::Interactions::Hinge>();
    auto prismatic = std::make_shared<P3::Interactions::Prismatic>();
    auto connector = std::make_shared<P1::Charges::RotationalConnector>();

    DT::HingeActuator turning;
    turning.setDynamic("connector_1d", object(connector));
    turning.setDynamic("mate_3d", object(prismatic));
    EXPECT_EQ(turning.mate_3d(), nullptr);
    // Read through the base accessor, to tell a member that is stored empty from one that only
    // reads as empty.
    EXPECT_EQ(turning.DT::Actuator::mate_3d(), nullptr);
    EXPECT_TRUE(turning.getDynamic("mate_3d").isUndefined());
    // The connector comes first and the refused mate keeps its null place. This is the
    // alphabetical field order, not the order of initialisation, which starts with mate_3d for
    // this class.
    EXPECT_EQ(objectFields(turning), (std::vector<std::shared_ptr<Object>>{connector, nullptr}));
    turning.setDynamic("mate_3d", object(hinge));
    EXPECT_EQ(turning.mate_3d(), hinge);

    DT::PrismaticActuator sliding;
    // The mirror case: the hinge accepted just above is refused here.
    sliding.setDynamic("mate_3d", object(hinge));
    EXPECT_EQ(sliding.mate_3d(), nullptr);

    DT::Actuator any;
    // The elements of a braced list need one common type, so both mates are converted to base
    // pointers first. The actuator must still judge them by the objects themselves.
    for (const std::shared_ptr<P3::Interactions::Mate>& mate : {std::shared_ptr<P3::Interactions::Mate>(hinge),
                                                                 std::shared_ptr<P3::Interactions::Mate>(prismatic)}) {
        // The second round overwrites the hinge with the prismatic mate, so this also shows one
        // accepted mate replacing another.
        any.setDynamic("mate_3d", object(mate));
        EXPECT_EQ(any.getDynamic("mate_3d"), object(mate));
    }
}

// Looks at refusal in three kinds of place: a single member, a member that initialisation passes
// through, and the elements of an array.
TEST(VehicleBundlesScheme, DriveTrainMembersKeepOnlyTheirOwnClass) {
    DT::Signals::TorqueMotorInput input;
    input.setDynamic("motor", object(std::make_shared<DT::CombustionEngine>()));
    EXPECT_EQ(input.motor(), nullptr) << "another one-degree-of-freedom interaction is not a torque motor";

    DT::Differential differential;
    auto body = std::make_shared<P1::Bodies::RotationalBody>();
    auto shaft = std::make_shared<DT::Shaft>();
    // A rotational body is not a shaft, so it is refused; the real shaft on the next line is the
    // counterpart that must be kept.
    differential.setDynamic("drive_shaft", object(body));
    differential.setDynamic("left_axle_shaft", object(shaft));
    EXPECT_EQ(differential.drive_shaft(), nullptr);
    // Initialisation goes through the three shaft members, two of which are null here. That the
    // body stays uninitialised shows that the differential kept no hidden hold on it.
    differential.triggerOnInit();
    EXPECT_FALSE(body->isInitialized());
    EXPECT_TRUE(shaft->isInitialized());

    DT::EmpiricalTorqueConverter converter;
    auto factor = std::make_shared<DT::VelocityRatioGeometryFactorPair>();
    // The two pair classes both carry a velocity ratio but are unrelated as members: the
    // multiplication pair at index 1 becomes null in the list of geometry factors.
    converter.setDynamic("velocity_ratio_geometry_factor_list",
                         Any(std::vector<Any>{object(factor),
                                              object(std::make_shared<DT::VelocityRatioTorqueMultiplicationPair>())}));
    EXPECT_EQ(converter.velocity_ratio_geometry_factor_list(),
              (std::vector<std::shared_ptr<DT::VelocityRatioGeometryFactorPair>>{factor, nullptr}));
    // The dynamic view of the same array has undefined at index 1, matching the null in the typed
    // view.
    EXPECT_EQ(converter.getDynamic("velocity_ratio_geometry_factor_list"),
              Any(std::vector<Any>{object(factor), Any()}));
}

// Both classes refuse objects that come close to fitting: kinematics of the wrong dimension, a
// line in place of a vector, and a body that is too general.
TEST(VehicleBundlesScheme, TerrainIsPlacedByThreeDimensionalKinematicsAndShovelByVectors) {
    Korvo::Terrain::Terrain terrain;
    terrain.setDynamic("kinematics", object(std::make_shared<P1::Bodies::RotationalKinematics>()));
    // Reads the general Body level, two levels below Terrain, where the inherited member can be
    // asked for without the three-dimensional restriction. It must be empty there too.
    EXPECT_EQ(terrain.P::Bodies::Body::kinematics(), nullptr);
    EXPECT_TRUE(terrain.getDynamic("kinematics").isUndefined()) << "answered by the body, not a dynamic member";
    auto kinematics = std::make_shared<P3::Bodies::Kinematics>();
    terrain.setDynamic("kinematics", object(kinematics));
    EXPECT_EQ(terrain.kinematics(), kinematics);
    // The field list puts inertia first, here still null, although initialisation reaches
    // kinematics before inertia.
    EXPECT_EQ(objectFields(terrain), (std::vector<std::shared_ptr<Object>>{nullptr, kinematics}));

    Korvo::Terrain::Shovel shovel;
    auto line = Korvo::Math::Line::fromPoints(nullptr, nullptr);
    // One line is written to two members: the direction needs a vector and stays empty, while the
    // edge takes the line. The outcome depends on the member, not on the object.
    shovel.setDynamic("cutting_direction", object(line));
    shovel.setDynamic("cutting_edge", object(line));
    EXPECT_EQ(shovel.cutting_direction(), nullptr);
    EXPECT_TRUE(shovel.getDynamic("cutting_direction").isUndefined());
    EXPECT_EQ(shovel.cutting_edge(), line);
    // This is the three-dimensional Body itself, not a RigidBody, so sharing the base class is not
    // sufficient.
    shovel.setDynamic("body", object(std::make_shared<P3::Bodies::Body>()));
    EXPECT_EQ(shovel.body(), nullptr) << "a shovel digs with a rigid body";
}

}  // namespace
